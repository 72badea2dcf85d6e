#include "common/typedvalue.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace harvelo {

namespace {

// The formats of the process, in the order they were first asked for. Few
// ever exist (one a way of writing a column's values), so they are kept.
struct FormatRegistry {
    std::mutex mutex;
    std::vector<CustomFormat> formats;
    QHash<QByteArray, int> keys;
};

FormatRegistry& registry() {
    static FormatRegistry formats;
    return formats;
}

}  // namespace

int customFormatKey(const CustomFormat& format) {
    FormatRegistry& formats = registry();
    const std::lock_guard<std::mutex> lock(formats.mutex);
    const auto found = formats.keys.constFind(format.code);
    if (found != formats.keys.constEnd())
        return found.value();
    const int key = kFirstCustomFormat + int(formats.formats.size());
    formats.formats.push_back(format);
    formats.keys.insert(format.code, key);
    return key;
}

CustomFormat customFormat(int key) {
    FormatRegistry& formats = registry();
    const std::lock_guard<std::mutex> lock(formats.mutex);
    const size_t index = size_t(key - kFirstCustomFormat);
    return key >= kFirstCustomFormat && index < formats.formats.size() ? formats.formats[index]
                                                                       : CustomFormat();
}

}  // namespace harvelo
