// korvelctl: the command line over the configuration model.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Korvelctl.h"
#include "TextUtf16.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

// Windows hands the command line over as UTF-16; the commands take UTF-8.
int wmain(int argc, wchar_t** argv) {
    // Images and PDF pass through "-" byte for byte, never with CR LF made of LF.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg(argv[i]);
        args.push_back(korvel::ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    return korvel::ctl::RunKorvelctl(args, stdout, std::cerr);
}
#else
#include <csignal>

int main(int argc, char** argv) {
    // A reader that went away (export -o - | head -c1) is an output that could
    // not be written: exit 2 with the reason, not a silent death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    return korvel::ctl::RunKorvelctl(std::vector<std::string>(argv + 1, argv + argc), stdout, std::cerr);
}
#endif
