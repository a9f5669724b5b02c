// SELECT: the query runner shared by SELECT, subselects and cursors. It
// decodes the select, compiles its WHERE, walks the row combinations of the
// FROM entries (the first entry varying fastest), fills the result, applies
// DISTINCT and ORDER BY, and stops at the connection's row limit, at the
// result size limit and before the result store runs out of blocks.
#include <cstring>
#include <string>
#include <vector>

#include "engine/query/query_handlers.h"
#include "engine/query/result_order.h"
#include "engine/query/result_response.h"
#include "engine/query/select_decode.h"
#include "engine/query/where.h"
#include "engine/store/compare.h"
#include "engine/store/statement_checks.h"
#include "engine/store/statement_interrupt.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// Inside a transaction a query sees the transaction's timestamp; outside one
// the database timestamp plus one, so it sees an open transaction's changes.
int32_t READ_Timestamp(const CONNREC& conn, const DBREC& db) {
  return conn.transaction_ts != kNoTimestamp ? conn.transaction_ts : db.timestamp + 1;
}

// One result column and where its values come from.
struct Column {
  enum class Kind : uint8_t { Value, Count, Min, Max };
  Kind kind = Kind::Value;
  int32_t from = -1;
  const ATTRIBREC* attribute = nullptr;
  int32_t slot = -1;  // aggregate slot of the per-row walk
};

inline constexpr int kMaxAggregates = 10;

// The running value of an aggregate in the per-row walk.
struct Aggregate {
  int32_t column = -1;
  Column::Kind kind = Column::Kind::Count;
  bool has_value = false;
  int32_t count = 0;
  const uint8_t* value = nullptr;  // into the row that holds it
};

// Per-row MIN and MAX: CHARACTER as unsigned byte strings, numbers as
// numbers (FLOAT exactly), dates and times field by field, BINARY by
// length and then bytes.
int CompareAggregate(Token type, const uint8_t* a, const uint8_t* b) {
  switch (type) {
    case DBTK_CHARACTER:
      return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    case DBTK_SMALLINT: {
      int16_t x = LoadInt16(a), y = LoadInt16(b);
      return x < y ? -1 : x > y;
    }
    case DBTK_INTEGER: {
      int32_t x = LoadInt32(a), y = LoadInt32(b);
      return x < y ? -1 : x > y;
    }
    case DBTK_FLOAT: {
      double x = LoadDouble(a), y = LoadDouble(b);
      return x < y ? -1 : x > y;
    }
    default:
      return CmpData(type, a, b);
  }
}

// The bytes a value of the attribute occupies in a result cell.
int32_t ValueLength(const ATTRIBREC& attribute, const uint8_t* value) {
  if (attribute.type == DBTK_CHARACTER)
    return static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(value)) + 1);
  if (attribute.type == DBTK_BINARY) return LoadInt16(value) + 2;
  return attribute.size;
}

class SelectRun {
 public:
  SelectRun(CONNREC& conn, DecodedSelect& select, SelectScope& scope, NODESTACK& expression,
            RESDATA& result, RowValues values)
      : conn_(conn),
        select_(select),
        scope_(scope),
        expression_(expression),
        result_(result),
        borrow_(values == RowValues::kBorrowed) {}

  bool Walk() {
    if (expression_.size() > 1) return PerRowWalk();
    return RowSetWalk();
  }

 private:
  int32_t FromCount() const { return scope_.FromCount(); }

  std::string ColumnName(int32_t from, const ATTRIBREC& attribute) const {
    const char* alias = select_.aliases.Get(from);
    return alias ? std::string(alias) + "." + attribute.name : attribute.name;
  }

  void AddColumn(const std::string& name, Token type, int32_t size, Column column) {
    RESDATA_Header_Data(result_, name.c_str(), type, size);
    columns_.push_back(column);
  }

  void AddTableColumns(int32_t from) {
    scope_.Table(from).attributes.ForEach(
        [&](int32_t, const std::string&, const ATTRIBREC& attribute) {
          AddColumn(ColumnName(from, attribute), attribute.type, attribute.size,
                    Column{Column::Kind::Value, from, &attribute, -1});
        });
  }

  // The result columns in item order; with slots, every aggregate takes one.
  bool DefineColumns(bool with_slots) {
    for (size_t i = 0; i < select_.functions.size(); ++i) {
      int32_t function = select_.functions[i];
      int32_t from = select_.from_positions[i];
      int32_t number = select_.attributes[i];
      if (function != kNoFunction && with_slots &&
          static_cast<int>(aggregates_.size()) == kMaxAggregates) {
        RESP_Error("(SELECT) Too many functions");
        return false;
      }
      if (number == -1) {
        if (function != kNoFunction && function != kFunctionCount) {
          RESP_Error("(SELECT) Illegal function");
          return false;
        }
        if (function == kFunctionCount) {
          AddAggregateColumn("COUNT(*)", DBTK_INTEGER, 4,
                             Column{Column::Kind::Count, -1, nullptr, -1}, with_slots);
        } else if (from == -1) {
          for (int32_t p = 0; p < FromCount(); ++p) AddTableColumns(p);
        } else {
          AddTableColumns(from);
        }
        continue;
      }
      if (function != kNoFunction && function != kFunctionMin && function != kFunctionMax) {
        RESP_Error("(SELECT) Illegal function");
        return false;
      }
      const ATTRIBREC& attribute = *scope_.Table(from).attributes.Get(number);
      std::string name = ColumnName(from, attribute);
      if (function == kNoFunction) {
        AddColumn(name, attribute.type, attribute.size,
                  Column{Column::Kind::Value, from, &attribute, -1});
      } else {
        bool min = function == kFunctionMin;
        AddAggregateColumn(
            (min ? "MIN(" : "MAX(") + name + ")", attribute.type, attribute.size,
            Column{min ? Column::Kind::Min : Column::Kind::Max, from, &attribute, -1}, with_slots);
      }
    }
    return true;
  }

  void AddAggregateColumn(const std::string& name, Token type, int32_t size, Column column,
                          bool with_slots) {
    if (with_slots) {
      column.slot = static_cast<int32_t>(aggregates_.size());
      Aggregate aggregate;
      aggregate.column = static_cast<int32_t>(columns_.size());
      aggregate.kind = column.kind;
      aggregates_.push_back(aggregate);
    }
    AddColumn(name, type, size, column);
  }

  bool AllAggregates() const {
    for (int32_t f : select_.functions)
      if (f == kNoFunction) return false;
    return !select_.functions.empty();
  }

  int32_t CurrentRow(int32_t from) const {
    return context_.ListInUse(from)[positions_[static_cast<size_t>(from)]];
  }

  const uint8_t* CurrentValue(const Column& column) const {
    return STORE_Data(scope_.Table(column.from).store, CurrentRow(column.from)) +
           column.attribute->offset;
  }

  // Moves to the next row combination; false after the last one.
  bool Advance() { return WHERE_NextCombination(positions_, counts_); }

  // The row limit and the result size limit end the walk with a cut result.
  bool LimitReached() const {
    return result_.row_count == conn_.max_results ||
           result_.memory_total >= Engine().result_memory_limit;
  }

  // The reservations of the next row's fill operations would need a block
  // beyond the result store's limit.
  bool RowWouldExhaust(int32_t aggregate_bytes) {
    lengths_.clear();
    for (const Column& column : columns_)
      if (column.kind == Column::Kind::Value) lengths_.push_back(column.attribute->size);
    if (RESDATA_WouldExhaust(result_, lengths_)) return true;
    if (aggregate_bytes == 0) return false;
    // The aggregate cells of every row are filled after the walk; keep
    // room for them (a block loses at most one value's size to its end).
    int64_t total = static_cast<int64_t>(result_.row_count + 1) * aggregate_bytes;
    int64_t usable = RESDATA::kBlockSize - kLargestCell;
    int64_t blocks = (total + usable - 1) / usable + 1;
    return result_.block_count + 1 + blocks > result_.block_limit;
  }

  static constexpr int32_t kLargestCell = 32768;

  void Cut() { result_.cut_short = 1; }

  // A value of the current row into the result, copied or borrowed.
  void FillValue(const Column& column) {
    if (borrow_)
      RESDATA_Fill_Borrowed(result_, CurrentValue(column), column.attribute->size);
    else
      RESDATA_Fill_Binary(result_, CurrentValue(column), column.attribute->size);
  }

  // A row whose every column is a borrowed value of the current rows goes
  // into the result in one step; false when the row is not such a row.
  bool FillBorrowedRow() {
    if (!borrow_) return false;
    if (row_sizes_.empty()) {
      for (const Column& column : columns_) {
        if (column.kind != Column::Kind::Value) {
          borrow_rows_ = false;
          break;
        }
        row_sizes_.push_back(column.attribute->size);
      }
      row_values_.resize(columns_.size());
    }
    if (!borrow_rows_) return false;
    for (size_t c = 0; c < columns_.size(); ++c) row_values_[c] = CurrentValue(columns_[c]);
    RESDATA_Fill_BorrowedRow(result_, row_values_, row_sizes_);
    return true;
  }

  void FillValues() {
    if (FillBorrowedRow()) return;
    for (const Column& column : columns_) {
      if (column.kind == Column::Kind::Value)
        FillValue(column);
      else
        RESDATA_Fill_Null(result_);
    }
  }

  bool PrepareCounts(bool count_exception) {
    positions_.assign(static_cast<size_t>(FromCount()), 0);
    counts_.assign(static_cast<size_t>(FromCount()), 0);
    bool any_empty = false;
    for (int32_t p = 0; p < FromCount(); ++p) {
      RowList& list = context_.ListInUse(p);
      int32_t count;
      if (count_exception && FromCount() == 1 && IsUnexpanded(list)) {
        count = UnrestrictedCount(scope_.Table(0));
      } else {
        ExpandList(list, scope_.Table(p).store, scope_.timestamp);
        count = list.count();
      }
      counts_[static_cast<size_t>(p)] = count;
      if (count == 0) any_empty = true;
    }
    return !any_empty;
  }

  // COUNT(*) of a whole table: the entries of the first ordered index, or
  // the visible rows, counted without a row list.
  int32_t UnrestrictedCount(const TABLEREC& table) const {
    const IDXSORT* index = nullptr;
    table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& attribute) {
      if (!index && attribute.index_count > 0 && attribute.ordered_index)
        index = attribute.ordered_index.get();
    });
    if (index) return IDXSORT_Count(*index);
    return CountVisibleRows(table.store, scope_.timestamp);
  }

  bool PerRowWalk() {
    if (!DefineColumns(true)) return false;
    context_ = EvalContext{scope_.tables, scope_.timestamp, scope_.candidates,
                           Reduce_ResultIdxs(expression_), &positions_};
    if (!PrepareCounts(false)) return true;
    bool all_aggregates = AllAggregates();
    int32_t aggregate_bytes = 0;
    if (!all_aggregates)
      for (const Column& column : columns_)
        if (column.kind != Column::Kind::Value)
          aggregate_bytes += column.attribute ? column.attribute->size : 4;
    // A limit of 0 is reached before the first combination.
    if (LimitReached()) {
      Cut();
      return true;
    }
    bool first = true;
    do {
      if (STMT_Interrupted()) {
        RESP_Error(kInterruptedMessage);
        return false;
      }
      bool error = false;
      if (Eval_ValExpr(expression_, error, context_)) {
        if (first || !all_aggregates) {
          if (RowWouldExhaust(aggregate_bytes)) {
            Cut();
            break;
          }
          FillValues();
        }
        first = false;
        for (Aggregate& aggregate : aggregates_) Accumulate(aggregate);
      } else if (error) {
        RESP_Error("(SELECT) Error in evaluation of WHERE-expression");
        return false;
      }
      if (LimitReached()) {
        Cut();
        break;
      }
    } while (Advance());
    WriteAggregates();
    return true;
  }

  void Accumulate(Aggregate& aggregate) {
    const Column& column = columns_[static_cast<size_t>(aggregate.column)];
    if (aggregate.kind == Column::Kind::Count) {
      ++aggregate.count;
      return;
    }
    const uint8_t* value = CurrentValue(column);
    if (!aggregate.has_value) {
      aggregate.value = value;
      aggregate.has_value = true;
      return;
    }
    int r = CompareAggregate(column.attribute->type, value, aggregate.value);
    if ((aggregate.kind == Column::Kind::Min && r < 0) ||
        (aggregate.kind == Column::Kind::Max && r > 0))
      aggregate.value = value;
  }

  void WriteAggregates() {
    if (aggregates_.empty() || result_.row_count == 0) return;
    // Every value of an engine result is in binary form.
    result_.binary = 1;
    for (const Aggregate& aggregate : aggregates_) {
      const Column& column = columns_[static_cast<size_t>(aggregate.column)];
      for (int32_t row = 0; row < result_.row_count; ++row) {
        if (aggregate.kind == Column::Kind::Count)
          RESDATA_XY_Fill_Binary(result_, row, aggregate.column, &aggregate.count, 4);
        else if (aggregate.has_value)
          RESDATA_XY_Fill_Binary(result_, row, aggregate.column, aggregate.value,
                                 ValueLength(*column.attribute, aggregate.value));
      }
    }
  }

  // MIN or MAX over the whole list in use of the column's FROM entry.
  const uint8_t* ListExtreme(const Column& column) {
    const RowList& list = context_.ListInUse(column.from);
    const STORE& store = scope_.Table(column.from).store;
    if (list.empty()) return nullptr;
    int32_t choice = list[0];
    for (int32_t i = 1; i < list.count(); ++i) {
      int32_t row = list[i];
      int r = CmpAttrib(*column.attribute, STORE_Row(store, choice), STORE_Row(store, row));
      if ((column.kind == Column::Kind::Min && r > 0) ||
          (column.kind == Column::Kind::Max && r < 0))
        choice = row;
    }
    return STORE_Data(store, choice) + column.attribute->offset;
  }

  bool RowSetWalk() {
    if (!DefineColumns(false)) return false;
    // The walk runs only for an expression of at most one node.
    ValNode* restricting = nullptr;
    if (!WHERE_Restricting(expression_, restricting)) return false;
    context_ =
        EvalContext{scope_.tables, scope_.timestamp, scope_.candidates, restricting, &positions_};
    bool only_count = select_.OnlyCount();
    if (!PrepareCounts(only_count) && !only_count) return true;

    // The count is a 32-bit INTEGER; the product wraps as such a value does.
    uint32_t product = 1;
    for (int32_t count : counts_) product *= static_cast<uint32_t>(count);
    int32_t count_value = static_cast<int32_t>(product);
    std::vector<const uint8_t*> extremes(columns_.size(), nullptr);
    for (size_t c = 0; c < columns_.size(); ++c)
      if (columns_[c].kind == Column::Kind::Min || columns_[c].kind == Column::Kind::Max)
        extremes[c] = ListExtreme(columns_[c]);

    bool all_aggregates = AllAggregates();
    // What each row's fills take from the result's store.
    lengths_.clear();
    for (const Column& column : columns_)
      lengths_.push_back(column.kind == Column::Kind::Count ? 4 : column.attribute->size);
    do {
      if (STMT_Interrupted()) {
        RESP_Error(kInterruptedMessage);
        return false;
      }
      if (RESDATA_WouldExhaust(result_, lengths_)) {
        Cut();
        break;
      }
      for (size_t c = 0; c < columns_.size(); ++c) {
        if (c == 0 && FillBorrowedRow()) break;
        const Column& column = columns_[c];
        switch (column.kind) {
          case Column::Kind::Value:
            FillValue(column);
            break;
          case Column::Kind::Count:
            RESDATA_Fill_Binary(result_, &count_value, 4);
            break;
          default:
            RESDATA_Fill_Binary(result_, extremes[c], column.attribute->size);
            break;
        }
      }
      if (all_aggregates) break;
      if (LimitReached()) {
        Cut();
        break;
      }
    } while (Advance());
    return true;
  }

  CONNREC& conn_;
  DecodedSelect& select_;
  SelectScope& scope_;
  NODESTACK& expression_;
  RESDATA& result_;
  bool borrow_;
  bool borrow_rows_ = true;  // every column a value: borrowed rows go in whole
  std::vector<int32_t> row_sizes_;
  std::vector<const uint8_t*> row_values_;
  std::vector<Column> columns_;
  std::vector<Aggregate> aggregates_;
  std::vector<int32_t> positions_;
  std::vector<int32_t> counts_;
  std::vector<int32_t> lengths_;
  EvalContext context_;
};

// A select run clears the statement's cut flag for its own WHERE; the flag
// of the enclosing statement is put back afterwards, so a later subselect
// never loses what an earlier one reported.
class CutFlagScope {
 public:
  CutFlagScope() : saved_(Query().cut) { Query().cut = false; }
  ~CutFlagScope() { Query().cut = saved_; }
  CutFlagScope(const CutFlagScope&) = delete;
  CutFlagScope& operator=(const CutFlagScope&) = delete;

 private:
  bool saved_;
};

}  // namespace

int SELECT_Run(CONNREC& conn, RequestView req, int offset, Token& current, int32_t timestamp,
               DBREC& db, RESDATA& result, RowValues values) {
  DecodedSelect select;
  int next = SELECT_Decode(req, offset, current, db, select);
  if (next < 0) return -1;
  std::vector<RowList> candidates(select.tables.size());
  for (RowList& list : candidates) list.Add(kAllRows);
  UpperRefTable upper;
  SelectScope scope{&conn, &db, timestamp, &select.tables, &select.aliases, &candidates, &upper};

  CutFlagScope cut_flag;
  Expression expression;
  if (current == DBTK_WHERE) {
    next = Build_ValExpr(req, next, current, scope, expression.nodes);
    if (next < 0) return -1;
  }
  bool compiled_cut = Query().cut;

  RESDATA_Clear(result);
  SelectRun run(conn, select, scope, expression.nodes, result, values);
  if (!run.Walk()) return -1;
  if (select.distinct) RESULT_Distinct(result);
  RESULT_IdentityOrder(result);
  if (current == DBTK_ORDERBY) {
    OrderKeys keys;
    next = ORDERBY_Decode(req, next, current, result, keys);
    if (next < 0) return -1;
    RESULT_Sort(result, keys);
  }
  // A sort is not cut off midway; what it took is not kept either.
  if (STMT_Interrupted()) {
    RESP_Error(kInterruptedMessage);
    return -1;
  }
  if (compiled_cut) result.cut_short = 1;
  return next;
}

int SELECT_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  CONNREC* conn = STMT_BoundConnection(conn_id, "(SELECT)", db);
  if (!conn) return 0;
  RESDATA result;
  RESDATA_Init(result);
  Token current;
  // The result is written and freed before anything can change the rows.
  int next = SELECT_Run(*conn, RequestView{request, length}, 1, current, READ_Timestamp(*conn, *db),
                        *db, result, RowValues::kBorrowed);
  if (next < 0) {
    RESDATA_Free(result);
    return 0;
  }
  RESP_AddResult(result, 0, result.row_count);
  RESDATA_Free(result);
  return 1;
}

}  // namespace tamrin
