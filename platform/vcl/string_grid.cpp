/*
 * Stores a grid's texts in a table model that keeps each row as one packed string, and lets a
 * QTableView draw them under TStringGrid's class-library calls. Reads walk a row's length prefixes
 * to the cell asked for. Writes rebuild the whole row, and a row of empty cells is stored as an
 * empty string. The model reads the grid's fixed-row count through a reference, so the title rows'
 * background, selectability and header follow SetFixedRows once Restyle tells the view. With
 * titles, the header draws row 0's texts and row 0 itself is hidden.
 */
#include "platform/vcl/string_grid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <vector>

namespace platform::vcl {

namespace {

// A row's cells packed into one string, cell after cell: the cell's length
// in two characters (high and low half), then its characters. A list of
// 20,000 card slots or 10,000 records costs one allocation per row, not one
// per cell; a row whose cells are all empty holds nothing at all.
constexpr qsizetype kCabecalho = 2;

// A length of 70000 is stored as high half 1 and low half 4464 (65536 + 4464), so a cell may hold
// more than 65535 characters. Callers check that both characters exist.
qsizetype Comprimento(QStringView linha, qsizetype at)
{
    return (qsizetype(linha[at].unicode()) << 16) | linha[at + 1].unicode();
}

QStringView Celula(QStringView linha, int coluna)
{
    qsizetype at = 0;
    // For a row holding "a" then "bc", column 1 skips 2 + 1 characters and returns the 2 after the
    // next prefix. A row that ends before the column gives an empty view.
    for (int c = 0; at + kCabecalho <= linha.size(); ++c) {
        const qsizetype n = Comprimento(linha, at);
        at += kCabecalho;
        if (c == coluna)
            return linha.mid(at, n);
        at += n;
    }
    return {};
}

// The row with the first `colunas` cells, cell `coluna` replaced by texto
// (coluna < 0: none replaced).
QString Reempacota(QStringView linha, int colunas, int coluna, QStringView texto)
{
    QString nova;
    nova.reserve(linha.size() + texto.size() + kCabecalho * (coluna + 1));
    bool vazia = true;
    qsizetype at = 0;
    // Copies cells while the row has them and goes on past its end up to coluna with empty cells,
    // so the text lands in its place. Cells at colunas and beyond are dropped.
    for (int c = 0; c < colunas && (at + kCabecalho <= linha.size() || c <= coluna); ++c) {
        QStringView celula;
        if (at + kCabecalho <= linha.size()) {
            const qsizetype n = Comprimento(linha, at);
            celula = linha.mid(at + kCabecalho, n);
            at += kCabecalho + n;
        }
        if (c == coluna)
            celula = texto;
        vazia = vazia && celula.isEmpty();
        nova.append(QChar(char16_t(celula.size() >> 16)));
        nova.append(QChar(char16_t(celula.size() & 0xFFFF)));
        nova.append(celula);
    }
    // All cells are empty, so the row is stored as an empty string.
    if (vazia)
        return {};
    nova.squeeze();
    return nova;
}

// A whole row: the first `colunas` of the texts, empty ones past their end.
QString Empacota(const QStringList& celulas, int colunas)
{
    // A row whose given texts are all empty stores and allocates nothing.
    qsizetype tamanho = 0;
    for (int c = 0; c < colunas && c < celulas.size(); ++c)
        tamanho += celulas[c].size();
    if (tamanho == 0)
        return {};
    QString linha;
    linha.reserve(tamanho + kCabecalho * colunas);
    // Every column gets a prefix, even past the end of the list: {"d"} in 3 columns packs as d's
    // prefix and text, then two empty prefixes, 7 characters in all.
    for (int c = 0; c < colunas; ++c) {
        const QString celula = c < celulas.size() ? celulas[c] : QString();
        linha.append(QChar(char16_t(celula.size() >> 16)));
        linha.append(QChar(char16_t(celula.size() & 0xFFFF)));
        linha.append(celula);
    }
    return linha;
}

}  // namespace

// Rows of texts, each packed into one string.
class StringGridModel : public QAbstractTableModel {
public:
    // Reads the grid's fixed-row count through this reference, so SetFixedRows changes what data,
    // flags and headerData report without telling the model.
    explicit StringGridModel(const int& fixedRows) : fixedRows_(fixedRows) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return Text(index.column(), index.row());
        case Qt::BackgroundRole:
            // Title rows get the palette's button brush.
            return index.row() < fixedRows_ ? QVariant(QPalette().button()) : QVariant();
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return index.row() < fixedRows_ ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // The header shows row 0's texts. Without titles, ShowTitles hides it and it is given
        // empty texts.
        return fixedRows_ > 0 ? QVariant(Text(section, 0)) : QVariant(QString());
    }

    QString Text(int column, int row) const
    {
        // A column at or past columns_ reads as empty, since no row is packed with more cells than
        // that.
        if (row < 0 || row >= int(rows_.size()) || column < 0)
            return {};
        return Celula(rows_[std::size_t(row)], column).toString();
    }

    void SetText(int column, int row, const QString& text)
    {
        QString& linha = rows_[std::size_t(row)];
        if (Celula(linha, column) == text)
            return;
        linha = Reempacota(linha, columns_, column, text);
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, {Qt::DisplayRole});
        // Row 0 also feeds the header, so the header is told too.
        if (row == 0)
            emit headerDataChanged(Qt::Horizontal, column, column);
    }

    // One change for the rows already there, one insertion for the new ones.
    void SetRowTexts(int first, const std::vector<QStringList>& rows)
    {
        // With 4 rows, first 2 and 5 rows given, end is 7 and lastOld is 3. Rows 2 and 3 change in
        // one dataChanged, and rows 4 to 6 arrive in one insertion. When first lies past the old
        // end, lastOld falls below first and only the insertion happens.
        const int old = int(rows_.size());
        const int end = first + int(rows.size());
        const int lastOld = std::min(end, old) - 1;
        for (int row = first; row <= lastOld; ++row)
            rows_[std::size_t(row)] = Empacota(rows[std::size_t(row - first)], columns_);
        if (first <= lastOld && columns_ > 0) {
            emit dataChanged(index(first, 0), index(lastOld, columns_ - 1), {Qt::DisplayRole});
            if (first == 0)
                emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
        }
        if (end > old) {
            beginInsertRows({}, old, end - 1);
            rows_.resize(std::size_t(end));
            // Starts at old when first lies past the end, so the rows between stay empty strings.
            for (int row = std::max(first, old); row < end; ++row)
                rows_[std::size_t(row)] = Empacota(rows[std::size_t(row - first)], columns_);
            endInsertRows();
        }
    }

    void SetRows(int rows)
    {
        const int old = int(rows_.size());
        if (rows > old) {
            beginInsertRows({}, old, rows - 1);
            rows_.resize(std::size_t(rows));
            endInsertRows();
        } else if (rows < old) {
            beginRemoveRows({}, rows, old - 1);
            rows_.resize(std::size_t(rows));
            // Memory goes back only when the vector holds more than twice what the rows need.
            if (rows_.capacity() > 2 * rows_.size())
                rows_.shrink_to_fit();
            endRemoveRows();
        }
    }

    void SetColumns(int columns)
    {
        if (columns > columns_) {
            beginInsertColumns({}, columns_, columns - 1);
            columns_ = columns;
            endInsertColumns();
        } else if (columns < columns_) {
            beginRemoveColumns({}, columns, columns_ - 1);
            columns_ = columns;
            // Rows holding text are cut to their first columns cells, so a column that is removed
            // and added again comes back empty.
            for (QString& linha : rows_)
                if (!linha.isEmpty())
                    linha = Reempacota(linha, columns, -1, {});
            endRemoveColumns();
        }
        // Rows shorter than the columns read as empty past their end and
        // grow when a cell there gets text.
    }

    // The fixed rows changed: their look and the header.
    void Restyle()
    {
        // Covers every role of every cell, since background and flags depend on the fixed rows.
        if (!rows_.empty() && columns_ > 0)
            emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columns_ - 1));
        if (columns_ > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    }

private:
    const int& fixedRows_;
    std::vector<QString> rows_;
    int columns_ = 0;
};

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent), model_(std::make_unique<StringGridModel>(fixedRows_))
{
    setModel(model_.get());
    model_->SetColumns(5);
    model_->SetRows(5);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit cellClicked(index.row(), index.column()); });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cellDoubleClicked(index.row(), index.column()); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
            });
    ShowTitles();
}

TStringGrid::~TStringGrid()
{
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void TStringGrid::ShowTitles()
{
    // Row 0 is hidden while the header draws it, and shown as an ordinary row when there are no
    // titles.
    const bool titles = fixedRows_ > 0;
    horizontalHeader()->setVisible(titles);
    if (RowCount() > 0)
        setRowHidden(0, titles);
    model_->Restyle();
}

QString TStringGrid::Cells(int column, int row) const { return model_->Text(column, row); }

void TStringGrid::SetCell(int column, int row, const QString& text)
{
    // Out-of-range cells are ignored: writing column 3 of a 3-column grid changes nothing.
    if (row < 0 || column < 0 || row >= RowCount() || column >= ColCount())
        return;
    model_->SetText(column, row, text);
}

void TStringGrid::SetRows(int first, const std::vector<QStringList>& rows)
{
    if (first < 0 || rows.empty())
        return;
    model_->SetRowTexts(first, rows);
}

int TStringGrid::RowCount() const { return model_->rowCount(); }

int TStringGrid::ColCount() const { return model_->columnCount(); }

void TStringGrid::SetRowCount(int rows)
{
    // A grid always keeps one scrolling row below its titles.
    model_->SetRows(std::max(rows, fixedRows_ + 1));
    // Row 0 is hidden again after the resize, as ShowTitles does. With one title row,
    // SetRowCount(0) leaves 2 rows.
    if (fixedRows_ > 0)
        setRowHidden(0, true);
}

void TStringGrid::SetColCount(int columns)
{
    // A row selected across the whole grid stays so when columns are added:
    // grids are cleared and their row 1 selected before their titles give
    // them their columns.
    const int old = ColCount();
    // A row counts as whole only when all the old columns are selected in it. A row selected in
    // part stays as it is.
    std::vector<int> wholeRows;
    if (old > 0)
        for (int row = 0; row < RowCount(); ++row)
            if (selectionModel()->isRowSelected(row, {}))
                wholeRows.push_back(row);
    model_->SetColumns(std::max(columns, 1));
    // Row 1 is selected across 5 columns and the grid is widened to 10, so columns 5 to 9 are
    // selected too.
    if (ColCount() > old)
        for (int row : wholeRows)
            setRangeSelected(QTableWidgetSelectionRange(row, old, row, ColCount() - 1), true);
}

void TStringGrid::SetFixedRows(int rows)
{
    // At most all rows but one are titles. With 50 rows the count stays within 0 to 49, and with
    // one row it is 0.
    fixedRows_ = std::clamp(rows, 0, std::max(RowCount() - 1, 0));
    ShowTitles();
}

int TStringGrid::TopRow() const
{
    // rowAt gives -1 when no row is at the top of the viewport, and that reads as 0. A title row
    // is never reported.
    const int first = rowAt(0);
    return std::max(first < 0 ? 0 : first, fixedRows_);
}

void TStringGrid::SetTopRow(int row)
{
    // Kept below the titles and within the grid: -4 with one title row gives row 1.
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

int TStringGrid::currentRow() const { return currentIndex().row(); }

void TStringGrid::setCurrentCell(int row, int column)
{
    const QModelIndex at = model_->index(row, column);
    // Under whole-row selection the cell's row is selected. Otherwise only the cell is.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                              (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                 : QItemSelectionModel::NoUpdate));
}

void TStringGrid::setRangeSelected(const QTableWidgetSelectionRange& range, bool select)
{
    // The range's corners become one rectangle of model indexes, which is added to or taken from
    // the selection.
    const QItemSelection selection(model_->index(range.topRow(), range.leftColumn()),
                                   model_->index(range.bottomRow(), range.rightColumn()));
    selectionModel()->select(selection, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

bool TStringGrid::IsSelected(int row, int column) const
{
    return selectionModel()->isSelected(model_->index(row, column));
}

bool TStringGrid::IsSelectable(int row, int column) const
{
    return model_->flags(model_->index(row, column)) & Qt::ItemIsSelectable;
}

}  // namespace platform::vcl
