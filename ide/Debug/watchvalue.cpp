#include "Debug/watchvalue.h"

#include "Debug/debuginfo.h"
#include "Debug/gdbclient.h"

#include <QRegularExpression>

#include <cstring>
#include <memory>

namespace {
using Done = std::function<void(const QString&)>;

const QString unreadable = QStringLiteral("(cannot be read)");

int32_t signedValue(const QByteArray& bytes) {
    // A byte is unsigned while two and four bytes carry a sign: a single FF is 255, but FF FF is
    // -1.
    if (bytes.size() == 1)
        return static_cast<uint8_t>(bytes[0]);
    if (bytes.size() == 2) {
        int16_t v;
        std::memcpy(&v, bytes.constData(), 2);
        return v;
    }
    int32_t v = 0;
    std::memcpy(&v, bytes.constData(), std::min<qsizetype>(4, bytes.size()));
    return v;
}

// A 32-bit cell at address.
void readWord(GdbClient& c, uint32_t address, std::function<void(bool, uint32_t)> done) {
    c.readMemory(address, 4, [done](bool ok, const QByteArray& b) {
        // The cast restores the bits that signedValue took as a signed number, so addresses from
        // 0x80000000 up come through.
        done(ok && b.size() == 4, ok && b.size() == 4 ? uint32_t(signedValue(b)) : 0);
    });
}

// The size of a number of the type: a byte, an integer, or a 32-bit cell.
int elementSize(const QString& type) {
    return type == QLatin1String("byte") ? 1 : type == QLatin1String("integer") ? 2 : 4;
}

// The number of the type at address, in decimal.
void readNumber(GdbClient& c, uint32_t address, const QString& type, const Done& done) {
    c.readMemory(address, elementSize(type), [done](bool ok, const QByteArray& b) {
        done(ok ? QString::number(signedValue(b)) : unreadable);
    });
}

// The string block at address: a 32-bit length, then the characters.
void readString(GdbClient& c, uint32_t block, const Done& done) {
    // A null block counts as the empty string, as does a length of 0 below.
    if (!block)
        return done(QStringLiteral("\"\""));
    readWord(c, block, [&c, block, done](bool ok, uint32_t length) {
        if (!ok)
            return done(unreadable);
        // The cap also bounds the read when the cell holds a meaningless length.
        const uint32_t shown = std::min<uint32_t>(length, WatchValue::StringShown);
        if (!shown)
            return done(QStringLiteral("\"\""));
        c.readMemory(block + 4, shown, [done, length, shown](bool ok, const QByteArray& b) {
            if (!ok)
                return done(unreadable);
            QString text = QLatin1Char('"') + QString::fromLatin1(b) + QLatin1Char('"');
            if (length > shown)
                text += QStringLiteral("... (%1 characters)").arg(length);
            done(text);
        });
    });
}

// The header the run-time library puts in front of every memory block it
// allocates: the block's size in bytes at offset 4, a mark at offset 12
// (and a string array's element size at offset 16).
constexpr uint32_t blockHeader = 20;
constexpr uint32_t blockMark = 0x4B42564Fu;

// The number of elements of size bytes in the block at base, 0 when the
// block has no header of the library's (an array laid over memory).
void readElementCount(GdbClient& c, uint32_t base, uint32_t size,
                      std::function<void(bool, uint32_t)> done) {
    if (base < blockHeader || size == 0)
        return done(true, 0);
    c.readMemory(base - blockHeader, blockHeader, [done, size](bool ok, const QByteArray& b) {
        if (!ok || b.size() != int(blockHeader))
            return done(false, 0);
        uint32_t bytes = 0, mark = 0;
        std::memcpy(&bytes, b.constData() + 4, 4);
        std::memcpy(&mark, b.constData() + 12, 4);
        done(true, mark == blockMark ? bytes / size : 0);
    });
}

// An index beyond the array's last element is said, with the bound.
QString outOfRange(uint32_t count) {
    return QStringLiteral("(index out of range: the last element is %1)").arg(count - 1);
}

} // namespace

void WatchValue::read(GdbClient& c, const DebugInfo& info, const QString& expression,
                      std::function<void(const QString&)> done) {
    static const QRegularExpression form(QStringLiteral("^\\s*([^\\s(]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?\\s*$"));
    const QRegularExpressionMatch m = form.match(expression);
    const DebugInfo::Name* name = m.hasMatch() ? info.name(m.captured(1)) : nullptr;
    if (!name)
        return done(QStringLiteral("(no such name)"));
    const bool indexed = !m.captured(2).isEmpty();
    const uint32_t index = m.captured(2).toUInt();
    if (name->kind == QLatin1String("constant"))
        return done(indexed ? QStringLiteral("(not an array)") : name->symbols.value(0));
    const uint32_t cell = info.symbol(name->symbols.value(0));
    if (!cell)
        return done(unreadable);
    const bool isString = name->type == QLatin1String("string");
    if (name->kind == QLatin1String("variable")) {
        if (indexed)
            return done(QStringLiteral("(not an array)"));
        if (isString)
            return readWord(c, cell, [&c, done](bool ok, uint32_t block) {
                ok ? readString(c, block, done) : done(unreadable);
            });
        return readNumber(c, cell, name->type, done);
    }
    // An array: its elements by index.
    if (!indexed)
        return done(QStringLiteral("(array: watch %1(index))").arg(m.captured(1).toLower()));
    readWord(c, cell, [&c, &info, name, index, isString, done](bool ok, uint32_t base) {
        if (!ok)
            return done(unreadable);
        if (!base)
            return done(QStringLiteral("(not allocated)"));
        if (!isString) {
            const uint32_t size = uint32_t(elementSize(name->type));
            return readElementCount(c, base, size, [&c, base, index, size, name, done](bool ok, uint32_t count) {
                if (ok && count && index >= count)
                    return done(outOfRange(count));
                readNumber(c, base + index * size, name->type, done);
            });
        }
        readWord(c, info.symbol(name->symbols.value(1)), [&c, base, index, done](bool ok, uint32_t max) {
            if (!ok)
                return done(unreadable);
            readElementCount(c, base, max, [&c, base, index, max, done](bool ok, uint32_t count) {
                if (ok && count && index >= count)
                    return done(outOfRange(count));
                readString(c, base + index * max, done);
            });
        });
    });
}
