#pragma once

#include <QString>

namespace vantrel {

// The Finder's name order in the user's language: case-insensitive, digit
// runs compared by value ("Item 2" before "Item 10"). -1, 0 or 1.
int compareLocalizedStandard(const QString& a, const QString& b);

} // namespace vantrel
