// The About dialog: name, version and a short development history. Closed by OK or Escape.
#pragma once

#include "kit/SimpleDialog.h"
#include "res/resource.h"

class CAboutDialog : public kit::SimpleDialog<IDD_ABOUTBOX> {
public:
    // Newest first; the list box is not sorted, so they show in this order.
    static constexpr const wchar_t* kHistory[] = {
        L"Released 1.0 version - 2015-11-06",
        L"Started to build - 2015-09-18",
        L"Started to learn WTL - 2015-09-05",
    };

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    LRESULT OnInitDialog();
    void OnOK();
    void OnCancel();

private:
    kit::Window versionText;
    kit::Window historyList;
};

// Shows the About dialog modally over `owner`.
void ShowAboutDialog(HWND owner);
