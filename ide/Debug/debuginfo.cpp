/*
 * Joins two sources into one table of BASIC lines: the debug file ties labels to lines, and the
 * executable's symbol table gives the labels their addresses. load has to succeed first; it keeps
 * the labels that have an address and sorts them by it. Lookups then go either way, from file and
 * line to the address for a breakpoint, or from an address back to its line.
 */
#include "Debug/debuginfo.h"

#include "exe_format.h"

#include <QFile>

namespace {
bool readBytes(const QString& path, std::vector<unsigned char>& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    out.assign(bytes.begin(), bytes.end());
    return true;
}
} // namespace

bool DebugInfo::readDebugFile(const QString& path, QHash<QString, QStringList>& lineLabels,
                              QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the debug file ") + path;
        return false;
    }
    bool first = true;
    while (!f.atEnd()) {
        QString record = QString::fromLocal8Bit(f.readLine());
        // Both endings are cut, since a CR left on the last field would spoil a symbol name for
        // its later lookup.
        while (record.endsWith(QLatin1Char('\n')) || record.endsWith(QLatin1Char('\r')))
            record.chop(1);
        const QStringList fields = record.split(QLatin1Char('\t'));
        if (first) {
            if (fields.size() < 2 || fields[0] != QLatin1String("ORVIK-DEBUG") ||
                fields[1] != QLatin1String("1")) {
                error = QStringLiteral("not a debug file of a known version: ") + path;
                return false;
            }
            first = false;
            continue;
        }
        const QString& kind = fields[0];
        // A line record holds label, file and line number; a name record holds name, kind, type
        // and then its symbols. Other kinds and records with too few fields are passed over.
        if (kind == QLatin1String("line") && fields.size() >= 4)
            lineLabels[fields[1]] = {fields[2], fields[3]};
        else if (kind == QLatin1String("name") && fields.size() >= 4) {
            m_names.insert(fields[1], Name{fields[2], fields[3], fields.mid(4)});
            m_nameOrder.append(fields[1]);
        }
    }
    if (first) {
        error = QStringLiteral("the debug file is empty: ") + path;
        return false;
    }
    return true;
}

bool DebugInfo::load(const QString& debugFile, const QString& exe, QString& error) {
    QHash<QString, QStringList> lineLabels;
    if (!readDebugFile(debugFile, lineLabels, error))
        return false;
    std::vector<unsigned char> file;
    if (!readBytes(exe, file)) {
        error = QStringLiteral("cannot read the program ") + exe;
        return false;
    }
    exe::Payload payload;
    std::string why;
    std::vector<exe::Symbol> symbols;
    // readSymbols returns its reason, empty on success, and runs only once locate has found a
    // payload.
    if (exe::locate(file, UINT32_MAX, 0, payload, why) != exe::Kind::Payload ||
        !(why = exe::readSymbols(file, payload, symbols)).empty()) {
        error = exe + QStringLiteral(": ") + QString::fromStdString(why);
        return false;
    }
    for (const exe::Symbol& s : symbols)
        m_symbols.insert(QString::fromStdString(s.name), s.address);
    for (auto it = lineLabels.cbegin(); it != lineLabels.cend(); ++it) {
        const uint32_t address = m_symbols.value(it.key(), 0);
        if (!address)
            continue;
        m_lines.append(Line{it.value()[0], it.value()[1].toInt(), address});
    }
    std::sort(m_lines.begin(), m_lines.end(),
              [](const Line& a, const Line& b) { return a.address < b.address; });
    for (int i = 0; i < m_lines.size(); ++i)
        m_byAddress.insert(m_lines[i].address, i);
    // The program's own code ends where the run-time library, which the
    // compiler puts after it, begins: its routines are named rt_...
    const uint32_t last = m_lines.isEmpty() ? 0 : m_lines.last().address;
    // Stays at UINT32_MAX when no rt_ symbol lies past the last label.
    m_codeEnd = UINT32_MAX;
    for (const exe::Symbol& s : symbols)
        if (s.address > last && s.address < m_codeEnd && s.name.rfind("rt_", 0) == 0)
            m_codeEnd = s.address;
    return true;
}

uint32_t DebugInfo::addressFor(const QString& file, int line) const {
    const Line* best = nullptr;
    for (const Line& l : m_lines)
        if (l.file.compare(file, Qt::CaseInsensitive) == 0 && l.line >= line &&
            (!best || l.line < best->line))
            best = &l;
    return best ? best->address : 0;
}

const DebugInfo::Line* DebugInfo::lineAt(uint32_t address) const {
    if (m_lines.isEmpty() || address < m_lines.first().address || address >= m_codeEnd)
        return nullptr;
    // upperBound finds the first label past address, and the step back lands on the one before:
    // with labels at 0x1000 and 0x1040, 0x1020 gives 0x1000. The check above keeps out addresses
    // below the first label, where there is nothing to step back to.
    auto it = m_byAddress.upperBound(address);
    --it;
    return &m_lines[it.value()];
}

const DebugInfo::Name* DebugInfo::name(const QString& basicName) const {
    auto it = m_names.constFind(basicName.toLower());
    return it == m_names.cend() ? nullptr : &it.value();
}
