#pragma once
// What the debugger knows of a program built with debug information: the
// debug file beside the executable (line labels by file and line, BASIC
// names and where they live) and the executable's symbol table (the
// addresses of those labels and cells).
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

class DebugInfo {
public:
    struct Line {
        QString file;
        int line = 0;
        uint32_t address = 0;
    };
    // A BASIC name: kind "variable", "array" or "constant"; type "integer",
    // "long", "byte" or "string"; symbols the fields after the type
    // (constants: the value).
    struct Name {
        QString kind;
        QString type;
        QStringList symbols;
    };

    // Reads NAME.dbg and the symbols of exe; false with the reason in error.
    bool load(const QString& debugFile, const QString& exe, QString& error);

    const QList<Line>& lines() const { return m_lines; }
    // The address where a breakpoint on line of file goes: that line's
    // label, or the next line of the file that has one; 0 when none.
    uint32_t addressFor(const QString& file, int line) const;
    // The line whose code holds address (the nearest label at or before
    // it inside the program's own code), nullptr outside that code.
    const Line* lineAt(uint32_t address) const;
    bool isLineAddress(uint32_t address) const { return m_byAddress.contains(address); }
    QList<uint32_t> lineAddresses() const { return m_byAddress.keys(); }

    const Name* name(const QString& basicName) const;
    // Variables and constants in the debug file's order.
    QStringList names() const { return m_nameOrder; }
    // The address of a symbol, 0 when the program has none of that name.
    uint32_t symbol(const QString& name) const { return m_symbols.value(name, 0); }

private:
    bool readDebugFile(const QString& path, QHash<QString, QStringList>& lineLabels, QString& error);

    QList<Line> m_lines;
    QMap<uint32_t, int> m_byAddress;   // label address -> index in m_lines
    QHash<QString, Name> m_names;
    QStringList m_nameOrder;
    QHash<QString, uint32_t> m_symbols;
    uint32_t m_codeEnd = 0;            // the end of the program's own code
};
