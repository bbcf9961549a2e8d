// GDI+ for the lifetime of the object: the pictures of the program (background,
// model pictures) are decoded and drawn with it.
#pragma once

#include <windows.h>

namespace korvel::editor {

class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool Started() const { return started_; }

private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

}  // namespace korvel::editor
