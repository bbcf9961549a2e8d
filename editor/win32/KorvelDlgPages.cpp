// The main window's pages: their windows, the page table of the image's
// pages in tab order, the page shown, and what the pages store into the
// image. The main window knows them only as CConfigPage.
#include "KorvelDlg.h"
#include "resource.h"

namespace korvel::editor {

void CKorvelDlg::CreatePages() {
    // Keyboard navigation reaches the controls of the pages inside the tab.
    ::SetWindowLongPtrW(tab_, GWL_EXSTYLE, ::GetWindowLongPtrW(tab_, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    for (CConfigPage* page : pages_) {
        page->Create(tab_);
        page->SetSession(session_);
    }
    ArrangePages();
}

CConfigPage* CKorvelDlg::Page(PageKind kind) {
    for (CConfigPage* page : pages_) {
        if (page->Kind() == kind) return page;
    }
    return nullptr;
}

PageKind CKorvelDlg::CurrentPageKind() const { return currentPage_ != nullptr ? currentPage_->Kind() : PageKind::None; }

void CKorvelDlg::RebuildPages() {
    SelectPage(-1);
    pageTable_.fill(nullptr);
    for (CConfigPage* page : pages_) page->Show(false);
    tab_.DeleteAllItems();
    tab_.Show(false);
    statusList_.Show(false);
    ShowItem(IDC_ALL_DEVICES, false);
    if (!image_) return;

    tab_.Show(true);
    statusList_.Show(true);
    ShowItem(IDC_FW_VERSION, true);
    ShowItem(IDC_ALL_DEVICES, true);
    int index = 0;
    for (PageKind kind : PagesForFunctions(image_->Data().functions)) {
        CConfigPage* page = Page(kind);
        if (page == nullptr || index == kPageSlots) continue;
        tab_.InsertItem(index, page->TabText());
        page->SetPageImage(image_.get());
        pageTable_[static_cast<size_t>(index++)] = page;
    }
    if (pageTable_[0] != nullptr) SelectPage(0);
    ArrangeTabRow();
}

void CKorvelDlg::SelectPage(int index) {
    currentPageIndex_ =
        index >= 0 && index < kPageSlots && pageTable_[static_cast<size_t>(index)] != nullptr ? index : -1;
    currentPage_ = currentPageIndex_ >= 0 ? pageTable_[static_cast<size_t>(currentPageIndex_)] : nullptr;
    if (currentPage_ != nullptr) currentPage_->Show(true);
}

bool CKorvelDlg::OnPageSwitchKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || (::GetKeyState(VK_CONTROL) & 0x8000) == 0) return false;
    const int count = tab_.GetItemCount();
    if (count < 2 || !tab_.IsVisible()) return true;
    const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const int next = (tab_.GetCurSel() + (back ? count - 1 : 1)) % count;
    // The same steps as a click on the tab: the page left stores its values.
    if (!StoreLeftPage()) return true;
    tab_.SetCurSel(next);
    OnTabChanged();
    if (currentPage_ != nullptr) {
        if (const HWND first = ::GetNextDlgTabItem(*currentPage_, nullptr, FALSE)) {
            Send(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
        }
    }
    return true;
}

void CKorvelDlg::OnTabChanged() {
    for (CConfigPage* page : pageTable_) {
        if (page != nullptr) page->Show(false);
    }
    SelectPage(tab_.GetCurSel());
    UpdateCommandButtons();
}

bool CKorvelDlg::StorePage(CConfigPage& page) {
    if (!page.StoreIntoImage()) return false;
    // Each page's values are a step of their own, undone on their page; a
    // page that changed nothing makes none.
    session_.RecordPageSettings(page.Kind());
    return true;
}

bool CKorvelDlg::StorePagesIntoImage() {
    if (!image_) return false;
    for (CConfigPage* page : pageTable_) {
        if (page != nullptr && !StorePage(*page)) return false;
    }
    return true;
}

void CKorvelDlg::StoreEveryPage() {
    for (CConfigPage* page : pageTable_) {
        if (page != nullptr) StorePage(*page);
    }
}

bool CKorvelDlg::StoreLeftPage() { return currentPage_ == nullptr || StorePage(*currentPage_); }

}  // namespace korvel::editor
