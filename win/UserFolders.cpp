#include "UserFolders.h"

#include <windows.h>
#include <shlobj.h>

namespace korvel::win {

std::wstring DocumentsFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

}  // namespace korvel::win
