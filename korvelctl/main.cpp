// korvelctl: the command line over the configuration model.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Korvelctl.h"
#include "TextUtf16.h"

#ifdef _WIN32
// Windows hands the command line over as UTF-16; the commands take UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg(argv[i]);
        args.push_back(korvel::ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    return korvel::ctl::RunKorvelctl(args, stdout, std::cerr);
}
#else
int main(int argc, char** argv) {
    return korvel::ctl::RunKorvelctl(std::vector<std::string>(argv + 1, argv + argc), stdout, std::cerr);
}
#endif
