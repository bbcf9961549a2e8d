// Prints the version resource of each file given, as Windows reads it:
// "<file> <FileVersion> <ProductName>" from the fixed part and the strings.
// Exits 1 when a file has none, for the check that every shipped binary has.
#include <windows.h>

#include <cwchar>
#include <vector>

namespace {

bool PrintVersion(const wchar_t* path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return false;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed)
        return false;
    wchar_t* product = nullptr;
    if (!VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\ProductName", reinterpret_cast<void**>(&product),
                        &length)) {
        product = const_cast<wchar_t*>(L"-");
    }
    std::wprintf(L"%ls %u.%u.%u.%u %ls\n", path, HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                 HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS), product);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (!PrintVersion(argv[i])) {
            std::wprintf(L"%ls has no version resource\n", argv[i]);
            status = 1;
        }
    }
    return status;
}
