// The notice listing the hotkeys the system refused to register. Closed by OK or Escape.
#pragma once

#include "kit/SimpleDialog.h"
#include "res/resource.h"

#include <string>
#include <vector>

class CDuplicateHotkeysDialog : public kit::SimpleDialog<IDD_DUPLICATE_HOTKEYS> {
public:
    explicit CDuplicateHotkeysDialog(std::vector<std::wstring> names) : names(std::move(names)) {}

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    LRESULT OnInitDialog();
    void OnOK();
    void OnCancel();

private:
    std::vector<std::wstring> names;
    kit::Window nameList;
};
