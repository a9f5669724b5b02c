// Turning one condition into the rows that satisfy it: through a unique
// index's hash for '=', through the attribute's ordered index, or by one
// scan of the visible rows; and answering an EXISTS subselect.
#include <array>
#include <cstring>
#include <vector>

#include "engine/query/select_decode.h"
#include "engine/query/where.h"
#include "engine/store/compare.h"
#include "engine/store/statement_interrupt.h"
#include "wire/response_writer.h"

namespace tamrin {

bool WHERE_NextCombination(std::vector<int32_t>& positions, const std::vector<int32_t>& counts) {
  for (size_t p = 0; p < counts.size(); ++p) {
    if (++positions[p] < counts[p]) return true;
    positions[p] = 0;
  }
  return false;
}

namespace {

// Appends rows to a filter's output, counting them for a condition against
// subselect values. Returns false when the filter must stop.
class Appender {
 public:
  Appender(RowList& out, MatchCounter* counter) : out_(out), counter_(counter) {}

  bool Add(int32_t row) {
    if (!counter_) {
      out_.items.push_back(row);
      return true;
    }
    if (counter_->keep_once) {
      if (counter_->appended.Contains(row)) return true;
      counter_->appended.Insert(row);
    }
    out_.items.push_back(row);
    if (counter_->count++ >= kMatchLimit) {
      counter_->stopped = true;
      Query().cut = true;
      return false;
    }
    return true;
  }

 private:
  RowList& out_;
  MatchCounter* counter_;
};

// The first unique index of the store that covers exactly this attribute.
const UNIQUEIDX* SingleAttributeIndex(const STORE& store, const ATTRIBREC& attribute) {
  const UNIQUEIDX* found = nullptr;
  store.unique.ForEach([&](int32_t, const std::string&, const UNIQUEIDX& index) {
    if (!found && index.attributes.count() == 1 && index.attributes[0] == &attribute &&
        index.hash.size > 0)
      found = &index;
  });
  return found;
}

// A LIKE pattern of one or more '%' and nothing else (the list of every
// entry) matches every text, the empty one included: its rows need no
// comparison. The empty pattern matches the empty text alone.
bool MatchesEveryText(Token op, const ATTRIBREC& attribute, const uint8_t* value) {
  if (op != DBTK_LIKE || attribute.type != DBTK_CHARACTER || *value == 0) return false;
  for (const uint8_t* p = value; *p; ++p)
    if (*p != '%') return false;
  return true;
}

bool ValidRow(const STORE& store, int32_t row) {
  return row >= 0 && static_cast<size_t>(row) < store.rows.size() && STORE_Row(store, row).data;
}

}  // namespace

void Filter_Rows(Token op, const STORE& store, int32_t timestamp, const ATTRIBREC& attribute,
                 const RowList& candidates, RowList& out, const uint8_t* value,
                 MatchCounter* counter) {
  Appender append(out, counter);
  const bool every = MatchesEveryText(op, attribute, value);
  auto matches = [&](int32_t row) {
    return every || CmpValues(op, attribute.type, STORE_Data(store, row) + attribute.offset, value);
  };
  for (int32_t candidate : candidates.items) {
    if (candidate != kAllRows) {
      if (ValidRow(store, candidate) && matches(candidate) && !append.Add(candidate)) return;
      continue;
    }
    // All rows: an index serves the condition where one fits; this ends
    // the candidates.
    if (op == DBTK_EQ && attribute.type != DBTK_BINARY) {
      if (const UNIQUEIDX* index = SingleAttributeIndex(store, attribute)) {
        int32_t row = UNIQUE_Probe(store, *index, value);
        if (row >= 0) append.Add(row);
        return;
      }
    }
    if (attribute.ordered_index) {
      if (!counter) {
        if (IDXSORT_Select(*attribute.ordered_index, op, value, out)) return;
      } else {
        RowList found;
        if (IDXSORT_Select(*attribute.ordered_index, op, value, found)) {
          for (int32_t row : found.items)
            if (!append.Add(row)) return;
          return;
        }
      }
    }
    // The scan runs a few rows ahead of the comparison and asks for their
    // values early: rows lie hundreds of bytes apart, and a comparison that
    // waits for each value in turn spends most of its time waiting.
    constexpr size_t kAhead = 8;
    std::array<int32_t, kAhead> ahead{};
    int32_t scan = STORE_Rewind(store);
    auto next = [&] {
      const int32_t row = STORE_NextRow(store, scan, timestamp);
      if (row != -1) __builtin_prefetch(STORE_Data(store, row) + attribute.offset);
      return row;
    };
    for (int32_t& slot : ahead) slot = next();
    for (size_t i = 0;; i = (i + 1) % kAhead) {
      const int32_t row = ahead[i];
      if (row == -1) return;
      ahead[i] = next();
      if (matches(row) && !append.Add(row)) return;
    }
  }
}

void Filter_Between(const STORE& store, int32_t timestamp, const ATTRIBREC& attribute,
                    const RowList& candidates, RowList& out, const uint8_t* low,
                    const uint8_t* high) {
  auto within = [&](int32_t row) {
    const uint8_t* v = STORE_Data(store, row) + attribute.offset;
    return CmpValues(DBTK_GE, attribute.type, v, low) &&
           CmpValues(DBTK_LE, attribute.type, v, high);
  };
  for (int32_t candidate : candidates.items) {
    if (candidate != kAllRows) {
      if (ValidRow(store, candidate) && within(candidate)) out.items.push_back(candidate);
      continue;
    }
    if (attribute.ordered_index && IDXSORT_Count(*attribute.ordered_index) > 0 &&
        IDXSORT_Between(*attribute.ordered_index, low, high, out))
      return;
    int32_t scan = STORE_Rewind(store);
    for (int32_t row; (row = STORE_NextRow(store, scan, timestamp)) != -1;)
      if (within(row)) out.items.push_back(row);
    return;
  }
}

bool WHERE_Restricting(const NODESTACK& expression, ValNode*& restricting) {
  restricting = nullptr;
  if (expression.size() > 1) {
    restricting = Reduce_ResultIdxs(expression);
  } else if (expression.size() == 1) {
    if (expression[0]->kind != NodeKind::RowSet) {
      RESP_Error("(WHERE) Illegal expression result");
      return false;
    }
    restricting = expression[0].get();
  }
  return true;
}

namespace {

// Whether the EXISTS subselect has a qualifying row for the current
// positions of its references to enclosing selects. -1 after an error
// response.
int HasQualifyingRow(SelectScope& scope, const NODESTACK& expression, bool only_count) {
  if (STMT_Interrupted()) {
    RESP_Error(kInterruptedMessage);
    return -1;
  }
  // A select of COUNT(*) alone always has its one row.
  if (only_count) return 1;
  int32_t from_count = scope.FromCount();
  ValNode* restricting = nullptr;
  if (!WHERE_Restricting(expression, restricting)) return -1;
  if (expression.size() > 1) {
    std::vector<int32_t> positions(static_cast<size_t>(from_count), 0);
    EvalContext context{scope.tables, scope.timestamp, scope.candidates, restricting, &positions};
    std::vector<int32_t> counts(static_cast<size_t>(from_count), 0);
    for (int32_t p = 0; p < from_count; ++p) {
      RowList& list = context.ListInUse(p);
      ExpandList(list, scope.Table(p).store, scope.timestamp);
      counts[static_cast<size_t>(p)] = list.count();
      if (list.empty()) return 0;
    }
    while (true) {
      if (STMT_Interrupted()) {
        RESP_Error(kInterruptedMessage);
        return -1;
      }
      bool error = false;
      if (Eval_ValExpr(expression, error, context)) return 1;
      if (error) {
        RESP_Error("(SELECT) Error in evaluation of WHERE-expression");
        return -1;
      }
      if (!WHERE_NextCombination(positions, counts)) return 0;
    }
  }
  // A row set alone restricts the entries it flags.
  for (int32_t p = 0; p < from_count; ++p) {
    const RowList& list =
        restricting && restricting->Flagged(p) ? restricting->List(p) : scope.Candidates(p);
    bool any =
        IsUnexpanded(list) ? HasVisibleRow(scope.Table(p).store, scope.timestamp) : !list.empty();
    if (!any) return 0;
  }
  return 1;
}

}  // namespace

int Select_Exists(SelectScope& enclosing, RequestView req, int offset, Token& current,
                  ValNode& answer) {
  DecodedSelect select;
  int next = SELECT_Decode(req, offset, current, *enclosing.db, select);
  if (next < 0) return -1;
  std::vector<RowList> candidates(select.tables.size());
  for (RowList& list : candidates) list.Add(kAllRows);
  UpperRefTable upper;
  SelectScope scope{enclosing.conn, enclosing.db,    enclosing.timestamp,
                    &select.tables, &select.aliases, &candidates,
                    &upper};
  Expression expression;
  if (current == DBTK_WHERE) {
    next = Build_ValExpr(req, next, current, scope, expression.nodes);
    if (next < 0) return -1;
  }
  if (current == DBTK_ORDERBY) {
    next = ORDERBY_Skip(req, next, current);
    if (next < 0) return -1;
  }
  answer.kind = NodeKind::RowSet;
  bool only_count = select.OnlyCount();
  // The select that holds this EXISTS is the innermost enclosing level.
  int32_t immediate = static_cast<int32_t>(Query().upper_selects.size()) - 1;

  if (upper.count == 0) {
    int found = HasQualifyingRow(scope, expression.nodes, only_count);
    if (found < 0) return -1;
    // Not found: the enclosing select yields no rows.
    if (!found)
      for (int32_t p = 0; p < scope.FromCount() && p < enclosing.FromCount(); ++p) answer.Flag(p);
    return next;
  }

  bool restricts = false;
  for (int32_t i = 0; i < upper.count; ++i) {
    UpperRef& ref = upper.entries[static_cast<size_t>(i)];
    ExpandList(*ref.candidates, ref.table->store, enclosing.timestamp);
    ref.position = 0;
    if (ref.level == immediate) {
      answer.Flag(ref.from_position);
      restricts = true;
    }
  }
  std::vector<RowMembership> appended(static_cast<size_t>(kMaxFromEntries));
  bool any_found = false;
  bool visits = true;
  for (int32_t i = 0; i < upper.count; ++i)
    if (upper.entries[static_cast<size_t>(i)].candidates->empty()) visits = false;
  while (visits) {
    int found = HasQualifyingRow(scope, expression.nodes, only_count);
    if (found < 0) return -1;
    if (found) {
      any_found = true;
      for (int32_t i = 0; i < upper.count; ++i) {
        const UpperRef& ref = upper.entries[static_cast<size_t>(i)];
        if (ref.level != immediate) continue;
        int32_t row = (*ref.candidates)[ref.position];
        // Iterating references to selects further out visits an enclosing
        // row more than once; it is listed once.
        RowMembership& seen = appended[static_cast<size_t>(ref.from_position)];
        if (seen.Contains(row) && row != kAllRows) continue;
        seen.Insert(row);
        answer.List(ref.from_position).items.push_back(row);
      }
    }
    int32_t i = 0;
    for (; i < upper.count; ++i) {
      UpperRef& ref = upper.entries[static_cast<size_t>(i)];
      if (++ref.position < ref.candidates->count()) break;
      ref.position = 0;
    }
    if (i == upper.count) break;
  }
  // Only references to selects further out: no enclosing row can be
  // singled out, but a subselect that never finds a row still holds for none.
  if (!restricts && !any_found)
    for (int32_t p = 0; p < scope.FromCount() && p < enclosing.FromCount(); ++p) answer.Flag(p);
  for (int32_t i = 0; i < upper.count; ++i) upper.entries[static_cast<size_t>(i)].position = -1;
  return next;
}

}  // namespace tamrin
