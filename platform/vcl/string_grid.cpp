#include "platform/vcl/string_grid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <vector>

namespace platform::vcl {

// Rows of texts; a row that never held text has no cells.
class StringGridModel : public QAbstractTableModel {
public:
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
        return fixedRows_ > 0 ? QVariant(Text(section, 0)) : QVariant(QString());
    }

    QString Text(int column, int row) const
    {
        if (row < 0 || row >= int(rows_.size()) || column < 0)
            return {};
        const std::vector<QString>& cells = rows_[std::size_t(row)];
        return std::size_t(column) < cells.size() ? cells[std::size_t(column)] : QString();
    }

    void SetText(int column, int row, const QString& text)
    {
        std::vector<QString>& cells = rows_[std::size_t(row)];
        if (std::size_t(column) >= cells.size()) {
            if (text.isEmpty())
                return;
            cells.resize(std::size_t(columns_));
        }
        if (cells[std::size_t(column)] == text)
            return;
        cells[std::size_t(column)] = text;
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, {Qt::DisplayRole});
        if (row == 0)
            emit headerDataChanged(Qt::Horizontal, column, column);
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
            for (std::vector<QString>& cells : rows_)
                if (cells.size() > std::size_t(columns))
                    cells.resize(std::size_t(columns));
            endRemoveColumns();
        }
        // Rows shorter than the columns read as empty past their end and
        // grow when a cell there gets text.
    }

    // The fixed rows changed: their look and the header.
    void Restyle()
    {
        if (!rows_.empty() && columns_ > 0)
            emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columns_ - 1));
        if (columns_ > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    }

private:
    const int& fixedRows_;
    std::vector<std::vector<QString>> rows_;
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
    const bool titles = fixedRows_ > 0;
    horizontalHeader()->setVisible(titles);
    if (RowCount() > 0)
        setRowHidden(0, titles);
    model_->Restyle();
}

QString TStringGrid::Cells(int column, int row) const { return model_->Text(column, row); }

void TStringGrid::SetCell(int column, int row, const QString& text)
{
    if (row < 0 || column < 0 || row >= RowCount() || column >= ColCount())
        return;
    model_->SetText(column, row, text);
}

int TStringGrid::RowCount() const { return model_->rowCount(); }

int TStringGrid::ColCount() const { return model_->columnCount(); }

void TStringGrid::SetRowCount(int rows)
{
    // A grid always keeps one scrolling row below its titles.
    model_->SetRows(std::max(rows, fixedRows_ + 1));
    if (fixedRows_ > 0)
        setRowHidden(0, true);
}

void TStringGrid::SetColCount(int columns)
{
    // A row selected across the whole grid stays so when columns are added:
    // grids are cleared and their row 1 selected before their titles give
    // them their columns.
    const int old = ColCount();
    std::vector<int> wholeRows;
    if (old > 0)
        for (int row = 0; row < RowCount(); ++row)
            if (selectionModel()->isRowSelected(row, {}))
                wholeRows.push_back(row);
    model_->SetColumns(std::max(columns, 1));
    if (ColCount() > old)
        for (int row : wholeRows)
            setRangeSelected(QTableWidgetSelectionRange(row, old, row, ColCount() - 1), true);
}

void TStringGrid::SetFixedRows(int rows)
{
    fixedRows_ = std::clamp(rows, 0, std::max(RowCount() - 1, 0));
    ShowTitles();
}

int TStringGrid::TopRow() const
{
    const int first = rowAt(0);
    return std::max(first < 0 ? 0 : first, fixedRows_);
}

void TStringGrid::SetTopRow(int row)
{
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

int TStringGrid::currentRow() const { return currentIndex().row(); }

void TStringGrid::setCurrentCell(int row, int column)
{
    const QModelIndex at = model_->index(row, column);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                              (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                 : QItemSelectionModel::NoUpdate));
}

void TStringGrid::setRangeSelected(const QTableWidgetSelectionRange& range, bool select)
{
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
