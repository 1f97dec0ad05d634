// Feeds arbitrary clipboard bytes (UTF-8, as another program offers them) to the crash report's
// text box the way a paste reaches it, twice, and checks what the box keeps: within its limit,
// and every line break a whole "\r\n".
#include "platform/CrashWindow.h"
#include "platform/Dialogs.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kLimit = 8191;
    const std::string pasted = plat::Utf8ToCp1252(std::string(reinterpret_cast<const char*>(data), size));
    std::string text;
    plat::CrashWindow::AddTypedText(text, pasted, kLimit);
    plat::CrashWindow::AddTypedText(text, pasted, kLimit);
    if (text.size() > kLimit)
        __builtin_trap();
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lineStart = text[i] == '\r', lineEnd = text[i] == '\n';
        if ((lineStart && (i + 1 >= text.size() || text[i + 1] != '\n')) || (lineEnd && (i == 0 || text[i - 1] != '\r')) ||
            (static_cast<unsigned char>(text[i]) < 0x20 && !lineStart && !lineEnd && text[i] != '\t'))
            __builtin_trap();
    }
    return 0;
}
