// The application object: starts GDI+, chooses the language resources and the
// model catalogue, then runs the main window as the program's only loop.
#pragma once

#include "GdiplusSession.h"

namespace korvel::editor {

class CKorvelApp {
 public:
  CKorvelApp() = default;
  virtual ~CKorvelApp() = default;
  CKorvelApp(const CKorvelApp&) = delete;
  CKorvelApp& operator=(const CKorvelApp&) = delete;

  // Runs the whole program; always false (there is no loop after the dialog).
  virtual bool InitInstance();

 private:
  GdiplusSession gdiplus_;
};

}  // namespace korvel::editor
