#pragma once

#include "platform/foundation/Resources.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

// A translated format with "%ld" placeholders filled in order. The translation is filled by plain
// substitution, never handed to a printf-like function, so that a translation cannot read past the
// numbers given.
inline QString TOVLocalizedFormat(const char* english, std::initializer_list<std::uint64_t> numbers) {
    QString result = QString::fromStdString(platform::localized(english));
    const QString placeholder = QStringLiteral("%ld");
    qsizetype from = 0;
    for (const std::uint64_t number : numbers) {
        const qsizetype at = result.indexOf(placeholder, from);
        if (at < 0) {
            break;
        }
        const QString value = QString::number(number);
        result.replace(at, placeholder.size(), value);
        from = at + value.size();
    }
    return result;
}
