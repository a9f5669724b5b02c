#pragma once
// WHERE clauses: compiling the postfix condition of a request into row sets
// and a per-row program, evaluating that program for one row combination,
// and the query runner that SELECT, subselects, cursors, UPDATE and DELETE
// share.

#include <cstdint>
#include <vector>

#include "engine/query/names_nodes.h"
#include "engine/store/engine_state.h"
#include "wire/request_readers.h"
#include "wire/resdata.h"

namespace tamrin {

// What a WHERE clause is compiled against: one select (or the one table of
// an UPDATE or DELETE) with its FROM entries, aliases and candidate lists.
struct SelectScope {
  CONNREC* conn = nullptr;
  DBREC* db = nullptr;
  int32_t timestamp = kNoTimestamp;
  const std::vector<TABLEREC*>* tables = nullptr;
  const NAMELIST* aliases = nullptr;
  // One list per FROM entry; each starts as the single entry -1 (all rows).
  std::vector<RowList>* candidates = nullptr;
  UpperRefTable* upper = nullptr;

  [[nodiscard]] int32_t FromCount() const { return static_cast<int32_t>(tables->size()); }
  TABLEREC& Table(int32_t position) const { return *(*tables)[static_cast<size_t>(position)]; }
  RowList& Candidates(int32_t position) const {
    return (*candidates)[static_cast<size_t>(position)];
  }
};

// Compiles the condition that starts after the opening WHERE token into
// `out`. Returns the position after the token that follows the closing
// WHERE token, with that token in `current`, or -1 after an error response.
// Whatever the outcome, the caller releases the nodes in `out`.
[[nodiscard]] int Build_ValExpr(RequestView req, int offset, Token& current, SelectScope& scope,
                                NODESTACK& out);

// A row set of the expression that the whole expression requires, or null.
ValNode* Reduce_ResultIdxs(const NODESTACK& expression);

// The row set that restricts the rows an expression is evaluated on: for a
// per-row program the one Reduce_ResultIdxs finds, for a compiled row set
// the row set itself, none without a condition. False after the error
// response when the expression is a lone node that is no row set.
[[nodiscard]] bool WHERE_Restricting(const NODESTACK& expression, ValNode*& restricting);

// Moves to the next combination of rows of the FROM entries, the first entry
// varying fastest; false (all positions back at 0) after the last one.
[[nodiscard]] bool WHERE_NextCombination(std::vector<int32_t>& positions,
                                         const std::vector<int32_t>& counts);

// The inputs of one per-row evaluation.
struct EvalContext {
  const std::vector<TABLEREC*>* tables = nullptr;
  int32_t timestamp = kNoTimestamp;
  std::vector<RowList>* candidates = nullptr;
  ValNode* restricting = nullptr;
  const std::vector<int32_t>* positions = nullptr;  // current position per FROM entry

  // The list a FROM entry's rows come from: the restricting row set's where
  // it flags the entry, else the entry's candidate list.
  RowList& ListInUse(int32_t p) const {
    if (restricting && restricting->Flagged(p)) return restricting->List(p);
    return (*candidates)[static_cast<size_t>(p)];
  }
};

inline constexpr int DB_EXPRVALMAX = 100;

// 1 when the row combination qualifies, else 0; `error` is set when the
// evaluation failed (its message went to the error reporter).
[[nodiscard]] int Eval_ValExpr(const NODESTACK& expression, bool& error,
                               const EvalContext& context);

// How a select's result holds the values of the rows it found.
enum class RowValues : uint8_t {
  kCopied,    // copied into the result's store: the result may outlive the statement
  kBorrowed,  // pointing into the rows: the result lives only while the rows
              // stay as they are (read and freed within the same statement)
};

// Runs a select body from `offset` into `result` (reset first). Returns the
// position after the select, with the token there in `current`, or -1
// after an error response. A borrowed result is accounted and limited as
// a copied one.
[[nodiscard]] int SELECT_Run(CONNREC& conn, RequestView req, int offset, Token& current,
                             int32_t timestamp, DBREC& db, RESDATA& result,
                             RowValues values = RowValues::kCopied);

// Counts the rows a condition against subselect values appends and stops
// it after 1,000,001 of them (setting the statement's cut flag). A
// comparison against the values keeps each row once, however many values
// it satisfies.
struct MatchCounter {
  int32_t count = 0;
  bool stopped = false;
  bool keep_once = false;
  RowMembership appended;
};
inline constexpr int32_t kMatchLimit = 1000000;

// Appends to `out` the candidates whose attribute value stands in the
// relation `op` to `value` (the attribute's binary form).
void Filter_Rows(Token op, const STORE& store, int32_t timestamp, const ATTRIBREC& attribute,
                 const RowList& candidates, RowList& out, const uint8_t* value,
                 MatchCounter* counter = nullptr);
void Filter_Between(const STORE& store, int32_t timestamp, const ATTRIBREC& attribute,
                    const RowList& candidates, RowList& out, const uint8_t* low,
                    const uint8_t* high);

// Decodes and answers an EXISTS subselect from the position after its
// opening token into `answer` (a row set). Returns the position after the
// subselect with the token there in `current`, or -1 after an error response.
[[nodiscard]] int Select_Exists(SelectScope& enclosing, RequestView req, int offset, Token& current,
                                ValNode& answer);

}  // namespace tamrin
