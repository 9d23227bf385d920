/*
 * Reads a few facts from an .xls file by parsing its compound-file container directly.
 * CompoundFile loads the whole file, reads the header, builds the sector table from the header's
 * list and its chain of further list sectors, then reads the directory. stream() follows an
 * entry's chain through that table, or through the mini table for small streams. readXlsFacts
 * walks the workbook stream's records: it takes sheet names, the active tab and the string count
 * from the globals part, and sums the ranges the sheets declare after it.
 */
#include "XlsWorkbook.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 endOfChain = 0xFFFFFFFE;
// The workbook reader refuses larger .xls files before they come here.
constexpr qint64 maxFileSize = 64 * 1024 * 1024;

// A read-only view of a compound file: its streams by name.
class CompoundFile
{
public:
    // A file that cannot be opened, is larger than maxFileSize, is smaller than the 512-byte
    // header or declares an impossible sector size leaves no entries. Then stream() returns empty
    // and hasEntry() false.
    explicit CompoundFile(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize || file.size() < 512)
            return;
        m_data = file.readAll();
        m_sectorShift = u16(0x1E);
        m_miniShift = u16(0x20);
        if (m_sectorShift < 7 || m_sectorShift > 16 || m_miniShift > m_sectorShift)
            return;
        m_miniCutoff = u32(0x38);
        readFat();
        readDirectory();
    }

    // The stream's bytes; empty when there is no such stream.
    QByteArray stream(const QString &name) const
    {
        for (const Entry &e : m_entries) {
            // Only entries of type 2 are read as streams, matched without regard to case; a size
            // below m_miniCutoff means the bytes live in the mini stream.
            if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e.size < m_miniCutoff ? miniStream(e) : chainData(m_fat, e.start, m_sectorShift, e.size);
        }
        return {};
    }
    bool hasEntry(const QString &name) const
    {
        for (const Entry &e : m_entries) {
            if (e.name == name)
                return true;
        }
        return false;
    }

private:
    struct Entry
    {
        QString name;
        int type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    // Out of range, u16 gives 0, which fails the sector-shift check, and u32 gives endOfChain,
    // which ends any chain read from there.
    quint16 u16(qint64 at) const
    {
        return at + 2 <= m_data.size() ? qFromLittleEndian<quint16>(m_data.constData() + at) : 0;
    }
    quint32 u32(qint64 at) const
    {
        return at + 4 <= m_data.size() ? qFromLittleEndian<quint32>(m_data.constData() + at) : endOfChain;
    }
    // The header takes the place of one sector: with 512-byte sectors, sector 0 starts at 512 and
    // sector 3 at 2048.
    qint64 sectorOffset(quint32 sector) const { return (qint64(sector) + 1) << m_sectorShift; }
    qint64 sectorSize() const { return qint64(1) << m_sectorShift; }

    void readFat()
    {
        QList<quint32> fatSectors;
        const quint32 fatCount = u32(0x2C);
        for (quint32 i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(0x4C + 4 * i);
        quint32 difat = u32(0x44);
        // Each further list sector holds sectorSize()/4 - 1 sector numbers plus, in its last slot,
        // the next list sector: 127 numbers with 512-byte sectors. The guard stops a looping list.
        const qint64 perSector = sectorSize() / 4 - 1;
        for (int guard = 0; difat < endOfChain && guard < 100000 && quint32(fatSectors.size()) < fatCount; ++guard) {
            for (qint64 i = 0; i < perSector && quint32(fatSectors.size()) < fatCount; ++i)
                fatSectors << u32(sectorOffset(difat) + 4 * i);
            difat = u32(sectorOffset(difat) + 4 * perSector);
        }
        for (quint32 sector : fatSectors) {
            for (qint64 i = 0; i < sectorSize() / 4; ++i)
                m_fat << u32(sectorOffset(sector) + 4 * i);
        }
    }

    // The sectors of a chain, read with the given table; a loop or a chain leaving the
    // file ends it.
    QByteArray chainData(const QList<quint32> &table, quint32 start, int shift, quint64 size,
                         const QByteArray *container = nullptr) const
    {
        QByteArray out;
        const qint64 unit = qint64(1) << shift;
        quint32 sector = start;
        // More steps than the table has entries can only come from a loop, so the walk stops
        // there; it also stops at the end marker or once size bytes are gathered.
        for (qsizetype steps = 0; sector < endOfChain && steps <= table.size() && quint64(out.size()) < size;
             ++steps) {
            // With a container, sectors are mini sectors counted from its start: with a mini shift
            // of 6, mini sector 5 is at offset 320.
            const qint64 at = container ? qint64(sector) << shift : sectorOffset(sector);
            const QByteArray &source = container ? *container : m_data;
            if (at < 0 || at + unit > source.size() || sector >= quint32(table.size()))
                break;
            out += source.mid(at, unit);
            sector = table.at(sector);
        }
        return out.left(qsizetype(std::min<quint64>(size, quint64(out.size()))));
    }

    QByteArray miniStream(const Entry &e) const
    {
        if (m_entries.isEmpty())
            return {};
        const Entry &root = m_entries.first();
        // The root entry's chain holds the mini stream, and the header gives the mini table's
        // start and sector count; both are rebuilt on each call.
        const QByteArray container = chainData(m_fat, root.start, m_sectorShift, root.size);
        QList<quint32> miniFat;
        const QByteArray miniFatData = chainData(m_fat, u32(0x3C), m_sectorShift, quint64(u32(0x40)) << m_sectorShift);
        for (qsizetype i = 0; i + 4 <= miniFatData.size(); i += 4)
            miniFat << qFromLittleEndian<quint32>(miniFatData.constData() + i);
        return chainData(miniFat, e.start, m_miniShift, e.size, &container);
    }

    void readDirectory()
    {
        const QByteArray dir = chainData(m_fat, u32(0x30), m_sectorShift, quint64(m_data.size()));
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            const char *p = dir.constData() + at;
            // The length is in bytes and counts the terminating zero, capped at the 64-byte name
            // field: "Workbook" gives 18 bytes, so 8 characters.
            const int nameBytes = std::min<int>(qFromLittleEndian<quint16>(p + 64), 64);
            Entry e;
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), std::max(0, nameBytes / 2 - 1));
            e.type = quint8(p[66]);
            e.start = qFromLittleEndian<quint32>(p + 116);
            e.size = qFromLittleEndian<quint32>(p + 120);
            // The upper half of the size is read only when sectors are larger than 512 bytes.
            if (m_sectorShift > 9)
                e.size |= quint64(qFromLittleEndian<quint32>(p + 124)) << 32;
            m_entries << e;
        }
    }

    QByteArray m_data;
    int m_sectorShift = 9;
    int m_miniShift = 6;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<Entry> m_entries;
};

// The name of a sheet record (BIFF8: a count, a flag byte, then 8- or 16-bit characters).
QString sheetName(const QByteArray &record)
{
    if (record.size() < 8)
        return {};
    // The first six bytes are skipped. The count is one byte, so a name has at most 255
    // characters, and a record too short for them gives an empty name.
    const int count = quint8(record[6]);
    const bool wide = quint8(record[7]) & 1;
    const char *chars = record.constData() + 8;
    if (wide)
        return record.size() >= 8 + 2 * count
                   ? QString::fromUtf16(reinterpret_cast<const char16_t *>(chars), count) : QString();
    return record.size() >= 8 + count ? QString::fromLatin1(chars, count) : QString();
}

} // namespace

XlsFacts readXlsFacts(const QString &fileName)
{
    XlsFacts facts;
    const CompoundFile file(fileName);
    facts.encryptedPackage = file.hasEntry(u"EncryptedPackage"_s);
    QByteArray book = file.stream(u"Workbook"_s);
    if (book.isEmpty())
        book = file.stream(u"Book"_s);
    QStringList sheets;
    int activeTab = -1;
    bool globals = true;
    // Each record is a 16-bit type and length, then its data. available stops at the stream's end
    // when a record claims more, and the next record then starts past the end, which ends the
    // loop.
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const quint16 type = qFromLittleEndian<quint16>(book.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(book.constData() + at + 2);
        const char *data = book.constData() + at + 4;
        const qsizetype available = std::min<qsizetype>(length, book.size() - at - 4);
        at += 4 + length;
        if (globals) {
            // The workbook globals come first and end with the first end-of-file record.
            if (type == 0x000A)
                globals = false;
            else if (type == 0x0085)
                sheets << sheetName(QByteArray(data, available));
            else if (type == 0x003D && activeTab < 0 && available >= 12)
                activeTab = qFromLittleEndian<quint16>(data + 10);
            else if (type == 0x00FC && available >= 8)
                facts.declaredStrings = qFromLittleEndian<quint32>(data + 4);
        } else if (type == 0x0200 && available >= 10) {
            // DIMENSION: the row and column after the last; 32-bit rows from BIFF8 on.
            const bool biff8 = available >= 14;
            const qint64 rows = biff8 ? qFromLittleEndian<quint32>(data + 4) : qFromLittleEndian<quint16>(data + 2);
            const qint64 columns = qFromLittleEndian<quint16>(data + (biff8 ? 10 : 6));
            // Every sheet's range is added: sheets of 100×5 and 20×40 declare 1300 cells, and the
            // second, at 800, becomes the largest.
            facts.declaredCells += rows * columns;
            if (rows * columns > facts.largestRows * facts.largestColumns) {
                facts.largestRows = rows;
                facts.largestColumns = columns;
            }
        }
    }
    // The active tab indexes the sheet records in their order; an index beyond them leaves the
    // name empty.
    if (activeTab >= 0 && activeTab < sheets.size())
        facts.activeSheetName = sheets.at(activeTab);
    return facts;
}
