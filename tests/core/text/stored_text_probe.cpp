// Prints a few stored display texts, decoded at run time, one per line. The plain-text check
// looks for their literals in this executable and compares its output with them.
#include <cstdio>

#include "core/text/stored_texts.h"

int main() {
    using namespace kestro::texts;
    for (const std::string& t :
         {decode(SaveFailedMessage), decode(NoFilePeriodLine), decode(BackupRenameAdvice)}) {
        std::printf("%s\n", t.c_str());
    }
    return 0;
}
