// The audio mixer services against a fake sound card: volumes as percent x 655 on the line of
// each kind, the recording inputs chosen in the recording destination's multiplexer, and the
// rules for a microphone without a volume and for a one-input recording destination.
#include "FakeMixer.h"

#include "media/AudioMixer.h"

#include <gtest/gtest.h>

using fakemixer::Installed;
using fakemixer::SoundCard;

TEST(AudioMixer, VolumesGoToTheKindsLineAsPercentTimes655) {
    Installed card(SoundCard());
    const struct {
        int kind;
        int percent;
        DWORD control;
        DWORD raw;
    } rows[] = {
        {kMixerMaster, 100, 10, 65500},
        {kMixerWaveOut, 100, 12, 65500},
        {kMixerWaveOut, 0, 12, 0},
        {kMixerRecordMic, 37, 22, 37 * 655u},
        {kMixerRecordLine, 80, 23, 80 * 655u},
        {kMixerWaveOut, 140, 12, 65500}, // above the scale: its top
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.kind);
        ASSERT_TRUE(SetMixerVolume(r.kind, r.percent));
        EXPECT_EQ(card.table.Find(r.control)->values, std::vector<DWORD>{r.raw});
    }
    // Reading divides and rounds down: the top of the raw scale is 100, 654 is still 0.
    for (const auto &[raw, percent] : {std::pair<DWORD, int>{65535, 100}, {654, 0}, {655, 1}, {32767, 50}}) {
        card.table.Find(12)->values = {raw};
        int read = -1;
        ASSERT_TRUE(GetMixerVolume(kMixerWaveOut, &read));
        EXPECT_EQ(read, percent) << raw;
    }
    EXPECT_FALSE(SetMixerVolume(4 | 2, 50)); // no such kind
    EXPECT_EQ(card.table.opens, card.table.closes);
    EXPECT_GT(card.table.opens, 0);
}

TEST(AudioMixer, TheMultiplexerSelectsOneRecordingInput) {
    Installed card(SoundCard());
    const auto selection = [&] { return card.table.Find(20)->values; };
    // Keeping playback out of the recording deselects every input of a multiplexer.
    ASSERT_TRUE(SetMixerMute(kMixerRecordWaveOut, TRUE));
    EXPECT_EQ(selection(), (std::vector<DWORD>{0, 0, 0}));
    // Unmuting the microphone selects it alone.
    card.table.Find(20)->values = {0, 1, 1};
    ASSERT_TRUE(SetMixerMute(kMixerRecordMic, FALSE));
    EXPECT_EQ(selection(), (std::vector<DWORD>{1, 0, 0}));
    BOOL mute = TRUE;
    ASSERT_TRUE(GetMixerMute(kMixerRecordMic, &mute));
    EXPECT_FALSE(mute);
    ASSERT_TRUE(GetMixerMute(kMixerRecordLine, &mute));
    EXPECT_TRUE(mute);
    EXPECT_EQ(RecordingSource(), kMixerRecordMic);
    // The line input selected: the recording volume follows it.
    ASSERT_TRUE(SetMixerMute(kMixerRecordLine, FALSE));
    EXPECT_EQ(selection(), (std::vector<DWORD>{0, 1, 0}));
    EXPECT_EQ(RecordingSource(), kMixerRecordLine);
    // Nothing selected at all: the microphone is the source still.
    card.table.Find(20)->values = {0, 0, 0};
    EXPECT_EQ(RecordingSource(), kMixerRecordMic);
    // Playback lines switch their own mute control.
    ASSERT_TRUE(SetMixerMute(kMixerWaveOut, TRUE));
    EXPECT_EQ(card.table.Find(13)->values, std::vector<DWORD>{1});
    EXPECT_EQ(card.table.opens, card.table.closes);
}

TEST(AudioMixer, RecordingInputsWithoutAVolumeOrChoiceUseTheRecordingDestination) {
    // A microphone without a volume of its own takes the recording master's; other kinds fail.
    fakemixer::Table noMicVolume = SoundCard();
    auto &inControls = noMicVolume.mixers[1].controls;
    inControls.erase(inControls.begin() + 2);                                         // control 22
    noMicVolume.mixers[0].controls.erase(noMicVolume.mixers[0].controls.begin() + 2); // control 12
    {
        Installed card(std::move(noMicVolume));
        ASSERT_TRUE(SetMixerVolume(kMixerRecordMic, 40));
        EXPECT_EQ(card.table.Find(21)->values, std::vector<DWORD>{40 * 655u});
        EXPECT_FALSE(SetMixerVolume(kMixerWaveOut, 40));
    }
    // A recording destination with one input and two controls of its own is the microphone
    // line itself, for the volume and for the mute switch; the input's own volume is left alone.
    fakemixer::Table single = SoundCard();
    single.mixers[1].destinations[0].sources.resize(1);
    single.mixers[1].controls = {{21, 0xFFFF0001, MIXERCONTROL_CONTROLTYPE_VOLUME},
                                 {24, 0xFFFF0001, MIXERCONTROL_CONTROLTYPE_MUTE},
                                 {22, 0x101, MIXERCONTROL_CONTROLTYPE_VOLUME}};
    Installed card(std::move(single));
    ASSERT_TRUE(SetMixerVolume(kMixerRecordMic, 60));
    EXPECT_EQ(card.table.Find(21)->values, std::vector<DWORD>{60 * 655u});
    EXPECT_EQ(card.table.Find(22)->values, std::vector<DWORD>{0});
    ASSERT_TRUE(SetMixerMute(kMixerRecordMic, TRUE));
    EXPECT_EQ(card.table.Find(24)->values, std::vector<DWORD>{1});
}
