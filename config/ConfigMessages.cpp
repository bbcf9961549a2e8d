#include "ConfigMessages.h"

namespace korvel {

std::u16string_view DefaultConfigMessageText(int messageId) {
    switch (messageId) {
#define KORVEL_MESSAGE(name, number, text) \
    case name:                             \
        return u"" text;
#include "ConfigMessages.def"
#undef KORVEL_MESSAGE
    default: return {};
    }
}

}  // namespace korvel
