// The Console's number printing: free format as one print item, pictures
// written straight from the cursor.
#include "console/Console.h"
#include "console/Cp437.h"
#include "console/NumberFormat.h"

namespace kestravo {

void Console::printNumber(float value, PrintEnd end) {
    const std::string text = formatFree(value);
    fitItem(text.size());
    writeBytes(text);
    endItem(end);
}

void Console::printUsing(std::string_view picture, std::initializer_list<float> values, PrintEnd end,
                         SourceLocation where) {
    const std::optional<std::string> text =
        formatUsing(picture, std::span<const float>(values.begin(), values.size()));
    // A bad picture stops the program before anything of it is written.
    if (!text) fatalError(*this, "Illegal function call", where);
    writeBytes(cp437::fromUtf8(*text));
    endItem(end);
}

}  // namespace kestravo
