#include "ImageFrame.h"

#include <commctrl.h>

#include "GlobalMemory.h"
#include "PictureFit.h"

namespace korvel::editor {

namespace {
constexpr UINT_PTR kSubclassId = 1;
// The backdrop right under a picture, so transparent parts read on any theme.
constexpr Gdiplus::ARGB kPictureBackdrop = 0xFFE6E6E6;
}  // namespace

CImageFrame::Picture::~Picture() {
    // Members are destroyed only after this body, so without the reset the block would be freed
    // under a living image.
    image_.reset();
    ::GlobalFree(block_);
}

CImageFrame::~CImageFrame() {
    // Otherwise the window would go on calling SubclassProc with a pointer to a destroyed object.
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) ::RemoveWindowSubclass(hwnd_, SubclassProc, kSubclassId);
}

bool CImageFrame::Attach(HWND control) {
    if (control == nullptr ||
        !::SetWindowSubclass(control, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        return false;
    }
    hwnd_ = control;
    return true;
}

bool CImageFrame::AddPicture(int id, HMODULE module) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    if (info == nullptr) return false;
    const DWORD size = ::SizeofResource(module, info);
    const void* bytes = size == 0 ? nullptr : ::LockResource(::LoadResource(module, info));
    if (bytes == nullptr) return false;

    HGLOBAL block = win::CopyToMovableBlock(bytes, size);
    if (block == nullptr) return false;
    auto releaseBlock = [block] { ::GlobalFree(block); };
    IStream* stream = nullptr;
    // FALSE leaves the block with us when the stream goes; Picture frees it.
    if (::CreateStreamOnHGlobal(block, FALSE, &stream) != S_OK) {
        releaseBlock();
        return false;
    }
    auto image = std::make_unique<Gdiplus::Image>(stream);
    // The image holds its own reference to the stream.
    stream->Release();
    if (image->GetLastStatus() != Gdiplus::Ok) {
        // Same order as in ~Picture: the image first, then the block it reads from.
        image.reset();
        releaseBlock();
        return false;
    }
    pictures_.push_back(std::make_unique<Picture>(block, std::move(image)));
    return true;
}

bool CImageFrame::PaintCurrentPicture(HDC dc) const {
    if (!HasCurrentPicture()) return false;
    Gdiplus::Image& image = pictures_[static_cast<size_t>(current_)]->Image();
    RECT frame{};
    ::GetClientRect(hwnd_, &frame);
    const PictureRect place =
        FitPicture(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), frame.right, frame.bottom);
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    Gdiplus::SolidBrush backdrop{Gdiplus::Color(kPictureBackdrop)};
    graphics.FillRectangle(&backdrop, place.x, place.y, place.width, place.height);
    graphics.DrawImage(&image, place.x, place.y, place.width, place.height);
    return true;
}

LRESULT CALLBACK CImageFrame::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* frame = reinterpret_cast<CImageFrame*>(data);
    if (msg == WM_ERASEBKGND) {
        // An owner-drawn static paints no background of its own; take the one its
        // dialog gives static controls, so a narrower or missing picture leaves
        // no trace of the previous one.
        const auto dc = reinterpret_cast<HDC>(wp);
        RECT client{};
        ::GetClientRect(hwnd, &client);
        auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessageW(::GetParent(hwnd), WM_CTLCOLORSTATIC, wp, reinterpret_cast<LPARAM>(hwnd)));
        ::FillRect(dc, &client, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_3DFACE));
        // With no current picture this paints nothing and the plain background stays.
        frame->PaintCurrentPicture(dc);
        return TRUE;
    }
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
        // The window is going; a null handle tells the destructor there is nothing left to detach.
        frame->hwnd_ = nullptr;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace korvel::editor
