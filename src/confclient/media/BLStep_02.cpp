/*
 * Fills the speaker page and passes its choices on to the wizard and the mixer. Initialisation
 * builds the device list, hands the chosen device over through ApplySelection and then calls the
 * listen handler. Slider moves go straight to the mixer, so no volume is kept here.
 */
#include "BLStepPages.h"

#include "AVSettingDlg.h"
#include "AVSettingResourceIds.h"
#include "AudioMixer.h"

#include "classlib/Format.h"
#include "shell/ConfClientApp.h"

CBLStep_02::CBLStep_02(CAVSettingDlg *wizard)
    : CBLStepTestPage(IDD_AVSTEP_02, wizard, IDC_STEP02_DEVICES, IDC_STEP02_LISTEN, IDC_STEP02_SLIDER) {}

BOOL CBLStep_02::OnInitDialog() {
    InitLabel(text, IDC_STEP02_TEXT,
              classlib::Format(L"%s\n\n%s\n\n%s\n", Text(L"IDS_STEP02_TEXT1").c_str(),
                               Text(L"IDS_STEP02_TEXT2").c_str(), Text(L"IDS_STEP02_TEXT3").c_str()),
              20, 30, 350, 110);
    // A western library's caption sits 2 pixels higher.
    const CConfClientApp *app = GetConfClientApp();
    const int shift = app && app->IsWesternResource() ? 2 : 0;
    InitLabel(sliderCaption, IDC_STEP02_SLIDER_CAPTION, Text(L"IDS_STEP02_SLIDER"), 24, 144 - shift, 64, 14);
    InitLabel(nextHint, IDC_STEP02_NEXT_HINT, Text(L"IDS_STEP_NEXT"), 20, 203, 350, 16);
    InitVolumeSlider(slider, IDC_STEP02_SLIDER, kMixerWaveOut);

    devices = BuildSpeakerList(Text(L"IDS_DEVICE_DEFAULT"), Text(L"IDS_DEVICE_UNKNOWN"), wizard->speakerName,
                               EnumerateSpeakers(), EnumerateWaveOutNames());
    hasDevices = devices.hasDevices;
    FillDeviceList(IDC_STEP02_DEVICES, devices);
    InitCheckButton(listenButton, IDC_STEP02_LISTEN, L"IDS_STEP_LISTEN", FALSE);
    // Reads hasDevices and the list's selection, so both must be in place by now.
    ApplySelection();
    // Runs the listen handler as a click would, after the wizard has received its device.
    OnListenButton();
    return TRUE;
}

void CBLStep_02::ApplySelection() {
    if (!hasDevices) {
        // Needs at least one entry even without devices: entry 0 then holds the text to report.
        wizard->OnSpeakerDeviceSelected(devices.items[0].text.c_str());
        return;
    }
    const SpeakerListItem &item = devices.items[SelectedItem()];
    wizard->SetSpeakerDevice(item.hasGuid ? &item.guid : nullptr, item.waveOutId);
    wizard->OnSpeakerDeviceSelected(item.text.c_str());
}

void CBLStep_02::OnSliderMoving(int position) {
    // A move to 70 sets both lines to 70, whatever the master line had before; the slider's
    // starting position came from the wave-out line alone.
    SetMixerVolume(kMixerMaster, position);
    SetMixerVolume(kMixerWaveOut, position);
}
