// The same texts as stored_text_probe, but declared as plain literals: the plain-text check must
// find them here, which shows that it can see a plain copy when one is there.
#include <cstdio>

#include "core/text/decoder.h"

#undef KESTRO_STORED_TEXT
#define KESTRO_STORED_TEXT(name, variant, length, literal) \
    inline constexpr const char* name = literal

#include "core/text/stored_texts.h"

int main() {
    using namespace kestro::texts;
    for (const char* t : {SaveFailedMessage, NoFilePeriodLine, BackupRenameAdvice}) {
        std::printf("%s\n", t);
    }
    return 0;
}
