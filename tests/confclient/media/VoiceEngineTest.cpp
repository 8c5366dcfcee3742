// The client's voice engine object over the stand-in engine: the setup test's routing (own
// packets played back, levels to the microphone page only for an object built on step 3), the
// ring tone read from the language library's WAVE, and a ring tone without a device.
#include "TestSupport.h"

#include "classlib/Unique.h"
#include "media/Player.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class FakeWizard : public classlib::CWnd, public IVoiceTestOwner {
public:
    int CurrentStep() const override { return step; }
    BOOL HasMicTestPage() const override { return TRUE; }
    void OnMicTestLevel(WORD channel, int level) override {
        lastChannel = channel;
        lastLevel = level;
        ++levels;
    }
    int step = 2;
    std::atomic<int> levels{0};
    std::atomic<int> lastChannel{-1}, lastLevel{-1};
};

class VoiceEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ::SetEnvironmentVariableW(L"VOBRENLO_JOURNAL", journalPath.c_str());
        ::DeleteFileW(journalPath.c_str());
    }
    void TearDown() override { ::SetEnvironmentVariableW(L"VOBRENLO_JOURNAL", nullptr); }
    std::string Journal() const { return testsupport::ReadFileBytes(journalPath); }
    static bool WaitFor(const std::function<bool()> &condition) {
        for (int i = 0; i < 200 && !condition(); ++i)
            ::Sleep(10);
        return condition();
    }

    testsupport::TempFolder folder;
    std::wstring journalPath = folder.File(L"voice.journal");
};

} // namespace

TEST_F(VoiceEngine, TheMicrophoneTestHearsItsOwnPacketsAndShowsLevelsOnlyOnStepThree) {
    FakeWizard wizard;
    wizard.step = 3;
    {
        CPlayer test(&wizard, CPlayer::kSetupTestMode);
        ASSERT_EQ(test.wizard, &wizard);
        ASSERT_NE(test.InitVoice(1, 0xFFFFFFFF, nullptr, 100, 30), 0);
        test.TalkStart();
        // Every coded packet comes straight back to the engine; nothing else takes it.
        EXPECT_TRUE(WaitFor(
            [&] { return Journal().find("OnRecvVoice sender=1 length=36 count=2") != std::string::npos; }));
        EXPECT_TRUE(WaitFor([&] { return wizard.levels >= 2; }));
        EXPECT_EQ(wizard.lastChannel, 1);
        // Recording audio has no taker in the test.
        ::InterlockedExchange(&test.m_bRecordAudio, 1);
    }
    // Leaving step 3 stops the microphone before the engine goes.
    const std::string journal = Journal();
    EXPECT_LT(journal.rfind("TalkStop"), journal.rfind("destroy"));

    // An object built on step 2 ignores levels even when the wizard has moved on.
    wizard.step = 2;
    wizard.levels = 0;
    ASSERT_TRUE(::DeleteFileW(journalPath.c_str()));
    CPlayer speakerTest(&wizard, CPlayer::kSetupTestMode);
    wizard.step = 3;
    ASSERT_NE(speakerTest.InitVoice(1, 0xFFFFFFFF, nullptr, 100, 30), 0);
    speakerTest.TalkStart();
    EXPECT_TRUE(WaitFor(
        [&] { return Journal().find("OnRecvVoice sender=1 length=36 count=2") != std::string::npos; }));
    EXPECT_EQ(wizard.levels, 0);
    speakerTest.TalkStop();
}

TEST_F(VoiceEngine, TheRingToneIsReadFromTheLibrarysWave) {
    classlib::UniqueModule library(::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str()));
    ASSERT_TRUE(library);
    std::vector<BYTE> copy;
    RingTone tone;
    ASSERT_TRUE(CPlayer::ReadRingTone(library.Get(), copy, tone));
    EXPECT_EQ(copy.size(), 8044u);
    EXPECT_EQ(tone.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(tone.format.nChannels, 1);
    EXPECT_EQ(tone.format.nSamplesPerSec, 16000u);
    EXPECT_EQ(tone.format.nAvgBytesPerSec, 32000u);
    EXPECT_EQ(tone.format.nBlockAlign, 2);
    EXPECT_EQ(tone.format.wBitsPerSample, 16);
    EXPECT_EQ(tone.format.cbSize, 0);
    ASSERT_EQ(tone.samples.size(), 8000u);
    EXPECT_EQ(std::vector<BYTE>(tone.samples.begin(), tone.samples.end()),
              std::vector<BYTE>(copy.begin() + 44, copy.end()));
    // The same tone stored under "WAV" (in this test program) is taken as well.
    std::vector<BYTE> wavCopy;
    RingTone wav;
    ASSERT_TRUE(CPlayer::ReadRingTone(::GetModuleHandleW(nullptr), wavCopy, wav));
    EXPECT_EQ(wavCopy, copy);
    EXPECT_EQ(wav.samples, tone.samples);
    // A module without the tone: nothing read.
    classlib::UniqueModule engine(::LoadLibraryW((testsupport::BinFolder() + L"\\VOBrenlo.dll").c_str()));
    ASSERT_TRUE(engine);
    EXPECT_FALSE(CPlayer::ReadRingTone(engine.Get(), wavCopy, wav));
}

TEST_F(VoiceEngine, ARingToneWithoutItsDeviceFailsCleanly) {
    FakeWizard wizard;
    CPlayer test(&wizard, CPlayer::kSetupTestMode);
    GUID absent = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_FALSE(test.InitRingTone(&absent));
    EXPECT_FALSE(test.ringBuffer);
    EXPECT_TRUE(test.PlayRingTone());
    test.StopRingTone();
    EXPECT_FALSE(test.LoadRingTone()); // no device to hold it
}
