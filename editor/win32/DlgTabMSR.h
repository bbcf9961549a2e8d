// The MSR page. The main window attaches the image when it rebuilds its pages
// and detaches it when the image goes; it asks the page to apply its settings
// before the image is saved, written or converted. What the values mean and
// how they reach the image is MsrSettings; the page moves them to and from its
// controls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ConfigPage.h"
#include "EditingSession.h"
#include "MsrSettings.h"
#include "ScrollArea.h"

namespace korvel::editor {

class CDlgTabMSR : public CConfigPage {
public:
    CDlgTabMSR();

    // Resets the page values (filtering off) and loads the image, detecting
    // OPOS mode afresh.
    void Attach(CDevConfig* image);
    void Detach();
    // Writes the settings into the image. False (after telling the user) when a
    // filtering value is out of range, and when no image is attached.
    bool Apply();

    // As a page of the main window: attaching and storing are Attach, Detach
    // and Apply.
    PageKind Kind() const override { return PageKind::Msr; }
    std::wstring TabText() const override;
    void SetPageImage(CDevConfig* image) override;
    bool StoreIntoImage() override { return Apply(); }
    std::optional<OldFilePart> OldFormatPart() const override { return OldFilePart::Msr; }

    CDevConfig* PageImage() const { return image_; }
    const std::wstring& FirmwareVersionText() const { return firmwareVersion_; }

protected:
    // Data from outside: OPOS mode is detected afresh.
    LPARAM NewDataReloadParam() const override { return 1; }
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void FillOptionLists();
    void Load();
    void Refresh();
    void ShowFilteringControls();
    void RebuildCaptions();
    void ValuesToControls();
    void ControlsToValues();
    bool ValidateFiltering();
    // Tells the user a filtering value is out of range and puts the focus on
    // its box, its text selected.
    void ReportOutOfRange(MsrRangeError field);
    // The filtering value of edit box `id`, if it holds one.
    static std::optional<MsrRangeError> FilteringField(int id);
    // The user left filtering box `id` while `reportsWhenLeft` reports had
    // been made.
    void OnFilteringFieldLeft(int id, int reportsWhenLeft);
    void OnEnterClicked(int track);
    void OnOposModeClicked();
    // Opens the key definition dialog on a prefix (or suffix) of the image.
    void EditSequence(int track, bool suffix);
    MsrLayoutKind Layout() const;
    void NotifyEdited(EditKind kind) const;

    CDevConfig* image_ = nullptr;
    bool redetect_ = false;
    std::wstring firmwareVersion_;
    MsrSettingsValues values_;
    // The values as the image gave them: an apply that finds them unchanged
    // leaves the image as it is.
    MsrSettingsValues loaded_;
    // Prefix, suffix or Enter marker bytes changed since the load: the apply
    // rebuilds the track flags that depend on them.
    bool sequencesEdited_ = false;
    int oposFromTrack_ = kMsrTrackCount;
    // Out-of-range reports made so far, and whether the page is moving the
    // focus back to a box itself.
    int rangeReports_ = 0;
    bool refocusing_ = false;
    // At a large display scale the page scrolls what its window cannot hold.
    win::CScrollArea scrollArea_;
};

}  // namespace korvel::editor
