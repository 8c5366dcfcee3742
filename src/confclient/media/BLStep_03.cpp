/*
 * Runs the microphone page: the chosen device goes to the wizard, and the levels coming back from
 * the test drive the meter. A level above kLoudLevel also lowers the recording volume and moves
 * the slider along with it. RecordingSource is asked again at each use, so reads and writes go to
 * the line it names at that moment.
 */
#include "BLStepPages.h"

#include "AVSettingDlg.h"
#include "AVSettingResourceIds.h"
#include "AudioMixer.h"

#include "classlib/Format.h"

CBLStep_03::CBLStep_03(CAVSettingDlg *wizard)
    : CBLStepTestPage(IDD_AVSTEP_03, wizard, IDC_STEP03_DEVICES, IDC_STEP03_LISTEN, IDC_STEP03_SLIDER) {}

BOOL CBLStep_03::OnInitDialog() {
    InitLabel(text, IDC_STEP03_TEXT,
              classlib::Format(L"%s\n\n%s\n\n%s\n\n%s\n", Text(L"IDS_STEP03_TEXT1").c_str(),
                               Text(L"IDS_STEP03_TEXT2").c_str(), Text(L"IDS_STEP03_TEXT3").c_str(),
                               Text(L"IDS_STEP03_TEXT4").c_str()),
              20, 30, 350, 90);
    InitLabel(sliderCaption, IDC_STEP03_SLIDER_CAPTION, Text(L"IDS_STEP03_SLIDER"), 24, 144, 64, 14);
    InitLabel(nextHint, IDC_STEP03_NEXT_HINT, Text(L"IDS_STEP_NEXT"), 20, 203, 350, 16);
    InitCheckButton(autoSelectBox, IDC_STEP03_AUTOSELECT, L"IDS_SETTING_AUTOSELECTMIC",
                    wizard->autoSelectMic);
    InitCheckButton(boostBox, IDC_STEP03_BOOST, L"IDS_SETTING_MINBOOST", wizard->micBoost);
    InitCheckButton(listenButton, IDC_STEP03_LISTEN, L"IDS_STEP_LISTEN", TRUE);
    if (meter.SubclassDlgItem(IDC_STEP03_METER, m_hWnd)) {
        meter.SetRange(0, 100);
        meter.SetBarBitmap(IDB_AVMETER_BAR);
    }
    devices = BuildMicList(Text(L"IDS_DEVICE_DEFAULT"), Text(L"IDS_DEVICE_UNKNOWN"), wizard->micName,
                           EnumerateWaveInNames());
    hasDevices = devices.hasDevices;
    FillDeviceList(IDC_STEP03_DEVICES, devices);
    // Comes before the slider is set up, so the wizard has this microphone when RecordingSource is
    // asked for the line.
    ApplySelection();
    InitVolumeSlider(slider, IDC_STEP03_SLIDER, RecordingSource());
    return TRUE;
}

void CBLStep_03::ApplySelection() {
    if (!hasDevices) {
        wizard->OnMicDeviceSelected(devices.items[0].text.c_str());
        return;
    }
    const MicListItem &item = devices.items[SelectedItem()];
    // Engine and mixer use separate ids for one device, so both must come from the same list
    // entry.
    wizard->SetMicDevice(item.engineWaveInId, item.mixerWaveInId);
    wizard->OnMicDeviceSelected(item.text.c_str());
}

void CBLStep_03::OnAutoSelectClicked() {
    wizard->SetAutoSelectMic(autoSelectBox.GetCheck());
}

void CBLStep_03::OnBoostClicked() {
    // Without devices the click does not reach the wizard.
    if (hasDevices)
        wizard->ApplyMicBoost(boostBox.GetCheck());
}

void CBLStep_03::OnSliderMoving(int position) {
    SetMixerVolume(RecordingSource(), position);
}

void CBLStep_03::OnVoiceLevel(WORD, int level) {
    // Leaves 0 to 255: 0x0150 becomes 0x50, which is 80.
    level &= 0xFF;
    if (level > kLoudLevel) {
        const int line = RecordingSource();
        int volume = 0;
        // When the mixer cannot be read, volume and slider both stay put. Otherwise each further
        // loud level goes through here again and starts from the volume already lowered.
        if (GetMixerVolume(line, &volume)) {
            volume = LoweredRecordingVolume(volume);
            SetMixerVolume(line, volume);
            slider.SetPos(volume);
        }
    }
    if (meter.m_hWnd)
        meter.SetPos(level);
}

bool CBLStep_03::OnButton(UINT id) {
    if (id == IDC_STEP03_AUTOSELECT)
        OnAutoSelectClicked();
    else if (id == IDC_STEP03_BOOST)
        OnBoostClicked();
    else
        return false;
    return true;
}
