/*
 * Keeps rows column by column in compact form. Each column picks its storage from its first value
 * that is not null: one 64-bit word per value for numbers, flags, days and times, or an index into
 * one shared list of distinct texts. Once a value does not fit, the column falls back to plain
 * QVariants. Nulls of word and text columns are kept as a bit set, and the words of a row sit side
 * by side in RowWords blocks. RowWriter writes one row's columns in order into row d->rows and
 * counts the row only when it is destroyed, so each writer must end before the next begins.
 */
#include "DataTable.h"

#include "NumericTypes.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

namespace {

constexpr qint64 msecsPerDay = 86400000;
// Days so far from ours that their times do not fit a word are kept as they came.
constexpr qint64 furthestDay = qint64(1) << 40;

QVariant nullOf(int type)
{
    // An unknown type gives an invalid QVariant and any other type a null of that type, so nulls
    // come back with the type they came with.
    return type == QMetaType::UnknownType ? QVariant() : QVariant(QMetaType(type));
}

// A value that is neither null nor a text, as one word of its column.
struct Word
{
    int type = QMetaType::UnknownType;
    quint64 bits = 0;
    Qt::TimeSpec spec = Qt::LocalTime;
    int offset = 0;
};

// Returns false for any value a word cannot hold, which sends the column to variants. Signed types
// are sign-extended through toLongLong and unsigned ones widened, so fromWord can narrow them
// back.
bool toWord(const QVariant &v, Word *w)
{
    w->type = v.typeId();
    switch (w->type) {
    case QMetaType::Double:
        w->bits = std::bit_cast<quint64>(v.toDouble());
        return true;
    case QMetaType::Float:
        // A float is widened to double, so wordAsNumber reads Float and Double bits alike.
        w->bits = std::bit_cast<quint64>(double(v.toFloat()));
        return true;
    case QMetaType::Bool:
        w->bits = v.toBool() ? 1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        w->bits = quint64(v.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        w->bits = v.toULongLong();
        return true;
    case QMetaType::QDate:
        w->bits = quint64(v.toDate().toJulianDay());
        return true;
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        // Times with a named zone are not kept as a word, since only spec and offset are stored
        // with the column.
        if (!t.isValid() || t.timeSpec() == Qt::TimeZone)
            return false;
        const qint64 day = t.date().toJulianDay();
        if (day >= furthestDay || day <= -furthestDay)
            return false;
        // Example: Julian day 2 at 00:00:01 is 2 * 86400000 + 1000 = 172801000.
        w->bits = quint64(day * msecsPerDay + t.time().msecsSinceStartOfDay());
        w->spec = t.timeSpec();
        w->offset = t.timeSpec() == Qt::OffsetFromUTC ? t.offsetFromUtc() : 0;
        return true;
    }
    default:
        return false;
    }
}

QVariant fromWord(int type, quint64 bits, Qt::TimeSpec spec, int offset)
{
    switch (type) {
    case QMetaType::Double:
        return std::bit_cast<double>(bits);
    case QMetaType::Float:
        return float(std::bit_cast<double>(bits));
    case QMetaType::Bool:
        return bits != 0;
    case QMetaType::Int:
        return int(qint64(bits));
    case QMetaType::Long:
        return QVariant::fromValue(long(qint64(bits)));
    case QMetaType::LongLong:
        return qlonglong(bits);
    case QMetaType::Short:
        return QVariant::fromValue(short(qint64(bits)));
    case QMetaType::Char:
        return QVariant::fromValue(char(qint64(bits)));
    case QMetaType::SChar:
        return QVariant::fromValue(static_cast<signed char>(qint64(bits)));
    case QMetaType::UInt:
        return uint(bits);
    case QMetaType::ULong:
        return QVariant::fromValue(ulong(bits));
    case QMetaType::ULongLong:
        return qulonglong(bits);
    case QMetaType::UShort:
        return QVariant::fromValue(ushort(bits));
    case QMetaType::UChar:
        return QVariant::fromValue(uchar(bits));
    case QMetaType::QDate:
        return QDate::fromJulianDay(qint64(bits));
    case QMetaType::QDateTime: {
        const qint64 t = qint64(bits);
        // Division truncates toward zero, so a negative word is corrected to the day before. For
        // example, -1 gives day -1 at 86399999 ms, the last millisecond of that day.
        qint64 day = t / msecsPerDay;
        qint64 ms = t % msecsPerDay;
        if (ms < 0) {
            ms += msecsPerDay;
            --day;
        }
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)), spec, offset);
    }
    default:
        return {};
    }
}

double wordAsNumber(int type, quint64 bits)
{
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::bit_cast<double>(bits);
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        // Unsigned words are read unsigned, so a ULongLong above the signed range stays positive.
        // Every other type, including days and times, reads as signed.
        return double(bits);
    default:
        return double(qint64(bits));
    }
}

// The words of the rows, each row's side by side, in blocks of a fixed number of rows:
// a row is written to one place in memory, and a growing table never copies what it
// holds. The words of nulls, and of columns kept otherwise, are not read.
class RowWords
{
public:
    explicit RowWords(int columns = 0)
        : m_columns(size_t(columns))
    {
        // Blocks of up to 64 kB, which the allocator keeps for the next table.
        while (m_shift > 0 && (size_t(1) << m_shift) * std::max<size_t>(m_columns, 1) * sizeof(quint64) > 65536)
            --m_shift;
    }
    RowWords(const RowWords &other)
        : m_columns(other.m_columns)
        , m_shift(other.m_shift)
    {
        // Every block is duplicated, so the two tables never share words.
        for (const auto &block : other.m_blocks) {
            m_blocks.push_back(std::make_unique<quint64[]>(blockWords()));
            std::copy(block.get(), block.get() + blockWords(), m_blocks.back().get());
        }
    }
    RowWords &operator=(const RowWords &other)
    {
        // The copy is made before anything is swapped, so a copy that throws leaves this table
        // unchanged, and self-assignment works.
        RowWords copy(other);
        std::swap(m_columns, copy.m_columns);
        std::swap(m_shift, copy.m_shift);
        std::swap(m_blocks, copy.m_blocks);
        return *this;
    }
    RowWords(RowWords &&) noexcept = default;
    RowWords &operator=(RowWords &&) noexcept = default;

    quint64 *row(int r)
    {
        // Finds block r >> m_shift, then row r & mask() within it. Room for the row must already
        // have been made by add.
        return m_blocks[size_t(r) >> m_shift].get() + (size_t(r) & mask()) * m_columns;
    }
    const quint64 *row(int r) const
    {
        return m_blocks[size_t(r) >> m_shift].get() + (size_t(r) & mask()) * m_columns;
    }
    // Room for row r, the one after the last.
    quint64 *add(int r)
    {
        // A block is appended only when r is the first row of a block not yet allocated. r must
        // never skip past the next row.
        if ((size_t(r) >> m_shift) == m_blocks.size())
            m_blocks.push_back(std::make_unique<quint64[]>(blockWords()));
        return row(r);
    }

private:
    // With shift 13 the mask is 8191, which picks the row within its block.
    size_t mask() const { return (size_t(1) << m_shift) - 1; }
    size_t blockWords() const { return (size_t(1) << m_shift) * m_columns; }

    size_t m_columns;
    int m_shift = 13;
    std::vector<std::unique_ptr<quint64[]>> m_blocks;
};

} // namespace

struct DataTable::Column
{
    enum class Storage : quint8 {
        None,      // every value so far a null of the null type
        Words,     // one word a value: numbers, flags, days, times
        Texts,     // one word a value: the index of its text
        Variants,  // the values as they came
    };

    Storage storage = Storage::None;
    int type = QMetaType::UnknownType;   // of the values that are not null
    int nullType = -1;                   // of the nulls; -1 before the first
    Qt::TimeSpec spec = Qt::LocalTime;   // of the times of a QDateTime column
    int offset = 0;
    quint64 lastText = 0;                // the text written last, most often the next one too
    std::vector<QVariant> variants;
    std::vector<quint64> nulls;          // a bit a row, as far as the last null

    // A None column is null throughout. For words and texts, rows beyond the bit set are not null,
    // because the set only grows when a null is written.
    bool isNull(int row) const
    {
        switch (storage) {
        case Storage::None:
            return true;
        case Storage::Variants:
            return variants[size_t(row)].isNull();
        default: {
            const size_t at = size_t(row) / 64;
            return at < nulls.size() && (nulls[at] >> (row % 64) & 1);
        }
        }
    }

    void setNull(int row, bool null)
    {
        const size_t at = size_t(row) / 64;
        // Clearing a bit past the set's end does nothing, which keeps the set only as long as its
        // last null row.
        if (at >= nulls.size()) {
            if (!null)
                return;
            nulls.resize(at + 1, 0);
        }
        const quint64 bit = quint64(1) << (row % 64);
        nulls[at] = null ? nulls[at] | bit : nulls[at] & ~bit;
    }

    bool fits(const Word &w) const
    {
        // A time joins a word column only with the same spec and offset, since the column keeps
        // one of each for all its rows.
        return storage == Storage::Words && type == w.type
               && (type != QMetaType::QDateTime || (spec == w.spec && offset == w.offset));
    }

    // The first value that is not null decides how the column keeps its values.
    void begin(int rows, Storage kept, int valueType, const Word &w)
    {
        storage = kept;
        type = valueType;
        spec = w.spec;
        offset = w.offset;
        // The earlier rows held only nulls, so each is marked null now that the column has a
        // storage.
        for (int r = 0; r < rows; ++r)
            setNull(r, true);
    }
};

struct DataTable::Data : QSharedData
{
    explicit Data(int columnCount = 0)
        : columns(size_t(columnCount))
        , words(columnCount)
    {
    }

    int rows = 0;
    std::vector<Column> columns;
    RowWords words;
    QList<QString> texts{QString()};   // 0: the null text, apart from the empty one
    // Maps each text to its index in texts, so a repeated text is stored once.
    QHash<QString, quint64> textIndex;

    // Room for the row must first have been made by RowWords::add.
    quint64 &word(int row, int column) { return words.row(row)[column]; }
    quint64 word(int row, int column) const { return words.row(row)[column]; }

    QVariant value(int column, int row) const
    {
        const Column &c = columns[size_t(column)];
        switch (c.storage) {
        case Column::Storage::None:
            // A None column has only nulls, all of nullType; before the first null that is -1,
            // which gives an invalid QVariant.
            return nullOf(c.nullType);
        case Column::Storage::Variants:
            return c.variants[size_t(row)];
        case Column::Storage::Texts:
            return c.isNull(row) ? nullOf(c.nullType) : QVariant(texts.at(qsizetype(word(row, column))));
        case Column::Storage::Words:
            return c.isNull(row) ? nullOf(c.nullType) : fromWord(c.type, word(row, column), c.spec, c.offset);
        }
        return {};
    }

    // Keeps the column's values as they came, from now on; rows: those it holds.
    void toVariants(int column, int rows)
    {
        // Values are read before storage changes, because value still needs the old storage. The
        // extra reserved slot is for the value put appends next.
        std::vector<QVariant> kept;
        kept.reserve(size_t(rows) + 1);
        for (int r = 0; r < rows; ++r)
            kept.push_back(value(column, r));
        Column &c = columns[size_t(column)];
        c.variants = std::move(kept);
        c.nulls = {};
        c.storage = Column::Storage::Variants;
    }

    quint64 intern(const QString &text)
    {
        // A null text is always index 0 and is never entered in textIndex.
        if (text.isNull())
            return 0;
        const auto it = textIndex.constFind(text);
        if (it != textIndex.cend())
            return *it;
        const quint64 index = quint64(texts.size());
        texts.append(text);
        textIndex.insert(text, index);
        return index;
    }

    quint64 intern(Column &c, const QString &text)
    {
        // lastText 0 means nothing is cached; a run of equal texts skips the hash lookup.
        if (c.lastText != 0 && texts.at(qsizetype(c.lastText)) == text)
            return c.lastText;
        return c.lastText = intern(text);
    }

    // Writes a value into the row being added (rows: the rows before it), or into a row
    // the table holds.
    void put(int column, int row, const QVariant &v, bool added)
    {
        // held is the number of rows the column already has values for: the row's own index when
        // adding, or all rows when overwriting.
        const int held = added ? row : rows;
        Column &c = columns[size_t(column)];
        if (c.storage == Column::Storage::Variants) {
            if (added)
                c.variants.push_back(v);
            else
                c.variants[size_t(row)] = v;
            return;
        }
        if (v.isNull()) {
            const int t = v.typeId();
            // A null of the column's null type only sets the row's bit. A null of another type
            // falls through and makes the column keep variants, for example the invalid QVariant
            // of skip after typed nulls from a query.
            if (c.nullType < 0 || c.nullType == t) {
                c.nullType = t;
                // A None column is left as it is, since every row is null there already.
                if (c.storage != Column::Storage::None)
                    c.setNull(row, true);
                return;
            }
        } else if (v.typeId() == QMetaType::QString) {
            if (c.storage == Column::Storage::None)
                c.begin(held, Column::Storage::Texts, QMetaType::QString, {});
            if (c.storage == Column::Storage::Texts) {
                // Reads the QString held in the variant directly, without a conversion.
                word(row, column) = intern(c, *static_cast<const QString *>(v.constData()));
                c.setNull(row, false);
                return;
            }
        } else if (Word w; toWord(v, &w)) {
            if (c.storage == Column::Storage::None)
                c.begin(held, Column::Storage::Words, w.type, w);
            if (c.fits(w)) {
                word(row, column) = w.bits;
                c.setNull(row, false);
                return;
            }
        }
        // Example: an Int column given 2.5 fails fits, so every earlier row becomes a QVariant and
        // 2.5 is appended after them.
        toVariants(column, held);
        if (added)
            c.variants.push_back(v);
        else
            c.variants[size_t(row)] = v;
    }
};

DataTable::DataTable()
    : d(new Data)
{
}

// Labels start as the field names; rowsAt and columnsAt carry them over.
DataTable::DataTable(const QStringList &fields)
    : m_fields(fields)
    , m_labels(fields)
    , d(new Data(int(fields.size())))
{
}

DataTable::DataTable(const DataTable &other) = default;
DataTable::DataTable(DataTable &&other) noexcept = default;
DataTable &DataTable::operator=(const DataTable &other) = default;
DataTable &DataTable::operator=(DataTable &&other) noexcept = default;
DataTable::~DataTable() = default;

DataTable DataTable::fromQuery(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    DataTable table(fields);
    while (query.next()) {
        // The writer ends with each pass of the loop, which counts the row before the next writer
        // starts.
        RowWriter row = table.addRow();
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
    }
    return table;
}

int DataTable::columnOf(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Compares without regard to case and returns the first match. It gives -1 when no field
        // matches, which value turns into an invalid QVariant.
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DataTable::rowCount() const
{
    return d->rows;
}

QVariant DataTable::value(int row, int column) const
{
    // Out-of-range rows or columns give an invalid QVariant rather than failing.
    if (row < 0 || row >= d->rows || column < 0 || column >= columnCount())
        return {};
    return d->value(column, row);
}

QVariant DataTable::value(int row, const QString &field) const
{
    return value(row, columnOf(field));
}

QVariantList DataTable::row(int row) const
{
    QVariantList values;
    values.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        values << value(row, c);
    return values;
}

void DataTable::appendRow(const QVariantList &values)
{
    RowWriter row = addRow();
    // The writer drops values past the last column, and columns left unwritten get nulls when it
    // ends.
    for (const QVariant &v : values)
        row << v;
}

void DataTable::setValue(int row, int column, const QVariant &value)
{
    // No bounds check is made here: the row and column must exist.
    d->put(column, row, value, false);
}

void DataTable::clearRows()
{
    // Fields and labels stay, every column starts again with no storage, and the texts list holds
    // only the null text.
    d = new Data(columnCount());
}

DataTable DataTable::rowsAt(const QList<int> &rows) const
{
    DataTable out(m_fields);
    out.m_labels = m_labels;
    Data &data = *out.d;
    // The whole text list is copied so the copied text indexes stay valid.
    data.texts = d->texts;
    data.textIndex = d->textIndex;
    const size_t columns = d->columns.size();
    for (int i = 0; i < rows.size(); ++i)
        std::copy(d->words.row(rows.at(i)), d->words.row(rows.at(i)) + columns, data.words.add(i));
    data.rows = int(rows.size());
    for (size_t c = 0; c < columns; ++c) {
        const Column &from = d->columns[c];
        Column &kept = data.columns[c];
        kept.storage = from.storage;
        kept.type = from.type;
        kept.nullType = from.nullType;
        kept.spec = from.spec;
        kept.offset = from.offset;
        if (from.storage == Column::Storage::Variants) {
            kept.variants.reserve(size_t(rows.size()));
            for (int r : rows)
                kept.variants.push_back(from.variants[size_t(r)]);
        } else if (!from.nulls.empty()) {
            // The null bits are rebuilt for the new row numbers; a column without nulls needs
            // none.
            for (int i = 0; i < rows.size(); ++i) {
                if (from.isNull(rows.at(i)))
                    kept.setNull(i, true);
            }
        }
    }
    return out;
}

DataTable DataTable::columnsAt(const QList<int> &columns) const
{
    QStringList fields;
    for (int c : columns)
        fields << m_fields.at(c);
    DataTable out(fields);
    Data &data = *out.d;
    data.texts = d->texts;
    data.textIndex = d->textIndex;
    for (int i = 0; i < columns.size(); ++i) {
        out.m_labels[i] = m_labels.at(columns.at(i));
        data.columns[size_t(i)] = d->columns[size_t(columns.at(i))];
        // The text cache starts empty in the new table.
        data.columns[size_t(i)].lastText = 0;
    }
    for (int r = 0; r < d->rows; ++r) {
        quint64 *to = data.words.add(r);
        const quint64 *from = d->words.row(r);
        for (int i = 0; i < columns.size(); ++i)
            to[i] = from[columns.at(i)];
    }
    data.rows = d->rows;
    return out;
}

DataTable::RowWriter DataTable::addRow()
{
    return RowWriter(*d);
}

DataTable::Kind DataTable::kind(int column) const
{
    const Column &c = d->columns[size_t(column)];
    switch (c.storage) {
    case Column::Storage::None:
        return Kind::Empty;
    case Column::Storage::Texts:
        return Kind::Text;
    case Column::Storage::Words:
        // Only word columns of a type that isNumericType accepts count as numbers; other word
        // columns are Other.
        return isNumericType(c.type) ? Kind::Number : Kind::Other;
    case Column::Storage::Variants:
        break;
    }
    return Kind::Other;
}

bool DataTable::isNull(int row, int column) const
{
    return d->columns[size_t(column)].isNull(row);
}

double DataTable::number(int row, int column) const
{
    const Column &c = d->columns[size_t(column)];
    // Returns 0 for nulls and for columns not kept as words, so a caller must check isNull or kind
    // to tell a real 0.
    if (c.storage != Column::Storage::Words || c.isNull(row))
        return 0;
    return wordAsNumber(c.type, d->word(row, column));
}

int DataTable::textIndex(int row, int column) const
{
    const Column &c = d->columns[size_t(column)];
    // Returns -1 for nulls and for columns not kept as texts; otherwise the index is one for
    // text().
    if (c.storage != Column::Storage::Texts || c.isNull(row))
        return -1;
    return int(d->word(row, column));
}

const QString &DataTable::text(int index) const
{
    return d->texts.at(index);
}

int DataTable::textCount() const
{
    return int(d->texts.size());
}

bool operator==(const DataTable &a, const DataTable &b)
{
    // Labels and storage are not compared. Two tables are equal when their field names and row
    // counts match and every value compares equal as a QVariant.
    if (a.m_fields != b.m_fields || a.rowCount() != b.rowCount())
        return false;
    for (int r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < a.columnCount(); ++c) {
            if (a.value(r, c) != b.value(r, c))
                return false;
        }
    }
    return true;
}

DataTable::RowWriter::RowWriter(Data &data)
    : m_data(data)
{
    // Makes room for the new row, numbered rows, before any column is written.
    m_data.words.add(m_data.rows);
}

DataTable::RowWriter::~RowWriter()
{
    const int columns = int(m_data.columns.size());
    // Unwritten columns become nulls, and only then is the row counted, so rowCount excludes the
    // row until its writer ends.
    while (m_column < columns)
        skip();
    ++m_data.rows;
}

DataTable::RowWriter &DataTable::RowWriter::operator<<(const QVariant &value)
{
    // A text that is not null takes the QString path, which skips put once the column holds texts.
    if (value.typeId() == QMetaType::QString && !value.isNull())
        return *this << *static_cast<const QString *>(value.constData());
    // Values beyond the last column are dropped, but m_column still advances.
    if (m_column < int(m_data.columns.size()))
        m_data.put(m_column, m_data.rows, value, true);
    ++m_column;
    return *this;
}

DataTable::RowWriter &DataTable::RowWriter::operator<<(const QString &text)
{
    if (m_column < int(m_data.columns.size())) {
        Column &c = m_data.columns[size_t(m_column)];
        // A fresh row's null bit is already clear, so only the word needs writing.
        if (c.storage == Column::Storage::Texts)
            m_data.word(m_data.rows, m_column) = m_data.intern(c, text);
        else
            m_data.put(m_column, m_data.rows, text, true);
    }
    ++m_column;
    return *this;
}

template <typename T>
DataTable::RowWriter &DataTable::RowWriter::number(int type, quint64 bits, T value)
{
    if (m_column < int(m_data.columns.size())) {
        const Column &c = m_data.columns[size_t(m_column)];
        // This is the fast path for a word column of exactly this type. The bits match what toWord
        // would produce, so both paths store the same word. Otherwise put decides, possibly
        // turning the column into variants.
        if (c.storage == Column::Storage::Words && c.type == type)
            m_data.word(m_data.rows, m_column) = bits;
        else
            m_data.put(m_column, m_data.rows, value, true);
    }
    ++m_column;
    return *this;
}

DataTable::RowWriter &DataTable::RowWriter::operator<<(double value)
{
    return number(QMetaType::Double, std::bit_cast<quint64>(value), value);
}

DataTable::RowWriter &DataTable::RowWriter::operator<<(int value)
{
    return number(QMetaType::Int, quint64(qint64(value)), value);
}

DataTable::RowWriter &DataTable::RowWriter::operator<<(bool flag)
{
    // Goes through QVariant, as flags have no word shortcut here.
    return *this << QVariant(flag);
}

DataTable::RowWriter &DataTable::RowWriter::skip()
{
    // Writes an invalid QVariant, which is a null of unknown type.
    return *this << QVariant();
}

DataTable::RowWriter &DataTable::RowWriter::copy(int fromRow)
{
    // Copies this column's value from fromRow, which must be below rows. A None column needs
    // nothing, since the new row is null there too.
    if (m_column < int(m_data.columns.size())) {
        Column &c = m_data.columns[size_t(m_column)];
        const int row = m_data.rows;
        switch (c.storage) {
        case Column::Storage::None:
            break;
        case Column::Storage::Variants:
            c.variants.push_back(c.variants[size_t(fromRow)]);
            break;
        case Column::Storage::Words:
        case Column::Storage::Texts:
            m_data.word(row, m_column) = m_data.word(fromRow, m_column);
            // Only a null needs carrying over, since the new row's bit is clear already.
            if (c.isNull(fromRow))
                c.setNull(row, true);
            break;
        }
    }
    ++m_column;
    return *this;
}
