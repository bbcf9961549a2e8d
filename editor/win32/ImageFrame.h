// A static control that keeps a list of pictures decoded from "PNG" resources
// and paints the current one over its background.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "Window.h"

namespace korvel::editor {

class CImageFrame : public win::CWindow {
public:
    CImageFrame() = default;
    ~CImageFrame();
    CImageFrame(const CImageFrame&) = delete;
    CImageFrame& operator=(const CImageFrame&) = delete;

    // Takes over painting of an existing static control (e.g. a dialog item).
    bool Attach(HWND control);

    // Decodes PNG resource `id` of `module` and appends it. A resource that is
    // missing, empty or not a picture adds nothing and gives false.
    bool AddPicture(int id, HMODULE module);

    int PictureCount() const { return static_cast<int>(pictures_.size()); }
    int CurrentIndex() const { return current_; }
    // The owner invalidates the control after changing the index.
    void SetCurrentIndex(int index) { current_ = index; }
    bool HasCurrentPicture() const { return current_ >= 0 && current_ < PictureCount(); }

private:
    // The decoder keeps reading from its stream, so the memory block holding
    // the PNG bytes lives exactly as long as the picture decoded from it.
    class Picture {
    public:
        Picture(HGLOBAL block, std::unique_ptr<Gdiplus::Image> image) : block_(block), image_(std::move(image)) {}
        ~Picture();
        Picture(const Picture&) = delete;
        Picture& operator=(const Picture&) = delete;
        Gdiplus::Image& Image() const { return *image_; }

    private:
        HGLOBAL block_;
        std::unique_ptr<Gdiplus::Image> image_;
    };

    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);
    // Paints the current picture on `dc`; false when there is none to paint.
    bool PaintCurrentPicture(HDC dc) const;

    std::vector<std::unique_ptr<Picture>> pictures_;
    int current_ = 0;
};

}  // namespace korvel::editor
