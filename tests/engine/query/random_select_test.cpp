// SELECT over random small tables against a brute-force model written from
// the engine's rules: conditions on one attribute become row lists (in scan
// order, from the previous list when AND follows), AND intersects, OR of one
// entry unites, NOT of one entry complements, the rest is evaluated per row
// combination; the walk runs the first FROM entry fastest over the lists in
// use; DISTINCT keeps the last of equal rows; ORDER BY is the exchange sort.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/store/compare.h"
#include "engine/store/row_store.h"
#include "tests/engine/query/query_fixture.h"

namespace query_test {
namespace {

using namespace tamrin;

// --- the condition tree ------------------------------------------------------

struct Cond {
  // Join compiles to a per-row test, and And, Or and Not may, depending on their operands; the
  // other kinds become row lists. NotExistsPlain prints as a plain EXISTS whose subselect refers
  // to no outer row.
  enum class Kind {
    Compare,
    Like,
    In,
    Between,
    Join,
    And,
    Or,
    Not,
    InSub,
    EqSub,
    Exists,
    NotExistsPlain
  };
  Kind kind{};
  int entry = 0;     // FROM entry of the attribute (0: A, 1: B)
  std::string attr;  // attribute name
  Token op = 'R';
  // Compare uses one value, Between its two bounds, In the whole list; for InSub, EqSub and
  // NotExistsPlain the single value is the KK that the subselect looks for.
  std::vector<int> ints;  // constants (integers)
  std::string text;       // constant text
  bool text_value = false;
  // Read for Join alone, as the right-hand side of the comparison.
  int entry2 = 1;
  std::string attr2;
  // Not uses `left` and leaves `right` null; atoms leave both null.
  std::unique_ptr<Cond> left, right;
};

struct Table {
  TABLEREC* rec;
  std::string name;
};

// Atom draws 'N' to 'S', so the default case stands for 'S'. LIKE never comes here, as CondSql
// writes it out itself.
const char* OpText(Token op) {
  switch (op) {
    case 'N':
      return "<";
    case 'O':
      return ">";
    case 'P':
      return "<=";
    case 'Q':
      return ">=";
    case 'R':
      return "=";
    default:
      return "<>";
  }
}

const char* Alias(int entry) {
  return entry == 0 ? "A" : "B";
}

// Every AND and OR is put in parentheses and NOT wraps its operand, so the SQL has the same
// nesting as the tree. The model depends on that shape: which operand is the direct right one of
// an AND decides the order of the rows.
std::string CondSql(const Cond& c) {
  std::string a = std::string(Alias(c.entry)) + "." + c.attr;
  switch (c.kind) {
    case Cond::Kind::Compare:
      if (c.text_value) return a + " " + OpText(c.op) + " '" + c.text + "'";
      return a + " " + OpText(c.op) + " " + std::to_string(c.ints[0]);
    case Cond::Kind::Like:
      return a + " LIKE '" + c.text + "'";
    case Cond::Kind::In: {
      std::string s = a + " IN (";
      for (size_t i = 0; i < c.ints.size(); ++i) s += (i ? ", " : "") + std::to_string(c.ints[i]);
      return s + ")";
    }
    case Cond::Kind::Between:
      return a + " BETWEEN " + std::to_string(c.ints[0]) + " AND " + std::to_string(c.ints[1]);
    case Cond::Kind::Join:
      return a + " " + OpText(c.op) + " " + Alias(c.entry2) + "." + c.attr2;
    case Cond::Kind::And:
      return "(" + CondSql(*c.left) + " AND " + CondSql(*c.right) + ")";
    case Cond::Kind::Or:
      return "(" + CondSql(*c.left) + " OR " + CondSql(*c.right) + ")";
    case Cond::Kind::Not:
      return "NOT (" + CondSql(*c.left) + ")";
    case Cond::Kind::InSub:
      return a + " IN (SELECT NN FROM SUBT WHERE KK = " + std::to_string(c.ints[0]) + ")";
    case Cond::Kind::EqSub:
      return a + " " + OpText(c.op) +
             " (SELECT NN FROM SUBT WHERE KK = " + std::to_string(c.ints[0]) + ")";
    case Cond::Kind::Exists:
      // The subselect's column is the left operand here, so S.NN < A.AA looks for a smaller NN.
      // Model::Compile compares in the same order.
      return std::string("EXISTS (SELECT * FROM SUBT S WHERE S.NN ") + OpText(c.op) + " " + a + ")";
    case Cond::Kind::NotExistsPlain:
      return "EXISTS (SELECT * FROM SUBT WHERE KK = " + std::to_string(c.ints[0]) + ")";
  }
  return "";
}

// --- the model ---------------------------------------------------------------

using List = std::vector<int32_t>;

// One row of each list, by position in `at`.
std::vector<int32_t> Combination(const std::vector<List>& lists, const std::vector<size_t>& at) {
  // Each list must have a row at its position, so callers leave out the walk when a list is empty.
  std::vector<int32_t> rows;
  for (size_t p = 0; p < lists.size(); ++p) rows.push_back(lists[p][at[p]]);
  return rows;
}

// Moves to the next combination, the first list's position counting
// fastest; false after the last.
bool NextCombination(const std::vector<List>& lists, std::vector<size_t>& at) {
  // With lists of 2 and 3 rows the positions run 0,0 then 1,0 then 0,1 then 1,1 then 0,2 then 1,2;
  // the next call resets both to 0 and returns false.
  for (size_t p = 0; p < lists.size(); ++p) {
    if (++at[p] < lists[p].size()) return true;
    at[p] = 0;
  }
  return false;
}

// A compiled condition. In a row set a position without a list is unrestricted, so no lists at all
// means true, while an empty list lets no row through. A per-row node has no lists and is
// evaluated through `cond` and `children`; `cond` points into the Cond tree, which must outlive
// the node.
struct MNode {
  bool rowset = false;
  std::map<int, List> lists;   // flagged FROM positions
  const Cond* cond = nullptr;  // per-row: the condition (an atom, AND, OR or NOT)
  std::vector<std::shared_ptr<MNode>> children;
};
using MPtr = std::shared_ptr<MNode>;

bool Contains(const List& l, int32_t v) {
  return std::find(l.begin(), l.end(), v) != l.end();
}

class Model {
 public:
  Model(std::vector<Table> tables, int32_t ts, const TABLEREC& sub)
      : tables_(std::move(tables)), ts_(ts), sub_(sub) {
    // The rows are read once, in scan order, so the tables must be filled before the model is
    // built. The index in candidates_ is the FROM position.
    for (const Table& t : tables_) {
      List rows;
      int32_t scan = STORE_Rewind(t.rec->store);
      for (int32_t r; (r = STORE_NextRow(t.rec->store, scan, ts)) != -1;) rows.push_back(r);
      candidates_.push_back(rows);
    }
  }

  const ATTRIBREC& Attr(int entry, const std::string& name) const {
    return *tables_[static_cast<size_t>(entry)].rec->attributes.Find(name);
  }
  const uint8_t* Value(int entry, const std::string& name, int32_t row) const {
    return STORE_Data(tables_[static_cast<size_t>(entry)].rec->store, row) +
           Attr(entry, name).offset;
  }

  // The value a constant becomes for the attribute (CHARACTER unpadded).
  std::vector<uint8_t> Constant(const ATTRIBREC& a, int v, const std::string& text,
                                bool is_text) const {
    // The bytes have the attribute's own layout, because CmpValues reads them by the attribute's
    // type: 3 becomes two bytes for a SMALLINT, the double 3.0 for a FLOAT and four bytes for an
    // INTEGER. Text takes a closing zero byte and ignores `v`.
    std::vector<uint8_t> out;
    if (is_text) {
      out.assign(text.begin(), text.end());
      out.push_back(0);
    } else if (a.type == DBTK_SMALLINT) {
      int16_t s = static_cast<int16_t>(v);
      out.resize(2);
      std::memcpy(out.data(), &s, 2);
    } else if (a.type == DBTK_FLOAT) {
      double d = v;
      out.resize(8);
      std::memcpy(out.data(), &d, 8);
    } else {
      out.resize(4);
      std::memcpy(out.data(), &v, 4);
    }
    return out;
  }

  List Filter(const List& source, int entry, const std::string& attr, Token op,
              const std::vector<uint8_t>& v) const {
    // The result keeps the order of `source` and any row it holds twice, which is how an AND
    // passes the order of its left list on.
    List out;
    const ATTRIBREC& a = Attr(entry, attr);
    for (int32_t r : source)
      if (CmpValues(op, a.type, Value(entry, attr, r), v.data())) out.push_back(r);
    return out;
  }

  // The values of SUBT.NN for SUBT rows with KK = k, in scan order; the
  // subselect stops at the connection's row limit like any select and then
  // cuts the statement's result.
  std::vector<int> SubValues(int k, bool limited = false) {
    std::vector<int> out;
    const ATTRIBREC& kk = *sub_.attributes.Find("KK");
    const ATTRIBREC& nn = *sub_.attributes.Find("NN");
    int32_t scan = STORE_Rewind(sub_.store);
    for (int32_t r; (r = STORE_NextRow(sub_.store, scan, ts_)) != -1;) {
      if (LoadInt32(STORE_Data(sub_.store, r) + kk.offset) != k) continue;
      out.push_back(LoadInt32(STORE_Data(sub_.store, r) + nn.offset));
      // The test follows the push, so the cut is recorded as soon as the count equals the limit,
      // even if no further row would match. A limit of 0 is never equal here, and all values are
      // returned.
      if (limited && static_cast<int32_t>(out.size()) == limit_) {
        cut_ = true;
        break;
      }
    }
    return out;
  }

  // Set before Compile, which runs the subselects and may set cut_; cut_ is read once the rest of
  // the result is known.
  int32_t limit_ = 30000;
  bool cut_ = false;

  MPtr RowSet(int p, List l) const {
    auto n = std::make_shared<MNode>();
    n->rowset = true;
    n->lists[p] = std::move(l);
    return n;
  }

  MPtr PerRow(const Cond& c, std::vector<MPtr> children = {}) const {
    auto n = std::make_shared<MNode>();
    n->cond = &c;
    n->children = std::move(children);
    return n;
  }

  // `left` is the AND's left operand when this atom is directly its right one.
  MPtr Compile(const Cond& c, const MNode* left = nullptr) {
    // An atom directly to the right of an AND filters the left operand's list for its entry, if
    // there is one, and so inherits its order. In A.AA IN (1, 3) AND A.DD = 0 the second atom sees
    // the rows with 3 before those with 1.
    auto source = [&](int p) -> const List& {
      if (left && left->rowset && left->lists.count(p)) return left->lists.at(p);
      return candidates_[static_cast<size_t>(p)];
    };
    switch (c.kind) {
      case Cond::Kind::Compare:
      case Cond::Kind::Like: {
        const ATTRIBREC& a = Attr(c.entry, c.attr);
        // LIKE has no operator of its own in the Cond, so its token is set here, and 'V' also
        // makes the constant a text.
        Token op = c.kind == Cond::Kind::Like ? 'V' : c.op;
        return RowSet(c.entry, Filter(source(c.entry), c.entry, c.attr, op,
                                      Constant(a, c.ints.empty() ? 0 : c.ints[0], c.text,
                                               c.text_value || op == 'V')));
      }
      case Cond::Kind::In: {
        const ATTRIBREC& a = Attr(c.entry, c.attr);
        List out;
        // The constants are taken from last to first and nothing is removed: IN (1, 3) lists the
        // rows with 3 first, and IN (2, 2) lists each matching row twice, which then shows in the
        // result and in COUNT(*).
        for (size_t i = c.ints.size(); i-- > 0;) {
          List part =
              Filter(source(c.entry), c.entry, c.attr, 'R', Constant(a, c.ints[i], "", false));
          out.insert(out.end(), part.begin(), part.end());
        }
        return RowSet(c.entry, out);
      }
      case Cond::Kind::Between: {
        const ATTRIBREC& a = Attr(c.entry, c.attr);
        List out;
        // Both bounds belong to the range. Atom may draw a lower bound above the upper one, such
        // as BETWEEN 2 AND 0, and the bounds are not swapped.
        auto lo = Constant(a, c.ints[0], "", false), hi = Constant(a, c.ints[1], "", false);
        for (int32_t r : source(c.entry)) {
          const uint8_t* v = Value(c.entry, c.attr, r);
          if (CmpValues('Q', a.type, v, lo.data()) && CmpValues('P', a.type, v, hi.data()))
            out.push_back(r);
        }
        return RowSet(c.entry, out);
      }
      case Cond::Kind::InSub:
      case Cond::Kind::EqSub: {
        const ATTRIBREC& a = Attr(c.entry, c.attr);
        List out;
        // One pass over the source for each subselect value, in the order of SUBT's scan. If the
        // subselect gives 1 and 1, IN lists the rows with 1 twice, while a comparison operator
        // adds a row only the first time it matches.
        for (int v : SubValues(c.ints[0], true)) {
          Token op = c.kind == Cond::Kind::InSub ? 'R' : c.op;
          for (int32_t r : Filter(source(c.entry), c.entry, c.attr, op, Constant(a, v, "", false)))
            if (c.kind == Cond::Kind::InSub || !Contains(out, r)) out.push_back(r);
        }
        return RowSet(c.entry, out);
      }
      case Cond::Kind::Exists: {
        // EXISTS (SELECT * FROM SUBT S WHERE S.NN op X.attr) for each row of X.
        List out;
        const ATTRIBREC& a = Attr(c.entry, c.attr);
        const ATTRIBREC& nn = *sub_.attributes.Find("NN");
        // This walks all candidates rather than source(), so even to the right of an AND the list
        // is in plain scan order; the AND then intersects it.
        for (int32_t r : candidates_[static_cast<size_t>(c.entry)]) {
          bool found = false;
          int32_t scan = STORE_Rewind(sub_.store);
          // `found` is tested first, so the scan stops at the first row of SUBT that matches.
          for (int32_t s; !found && (s = STORE_NextRow(sub_.store, scan, ts_)) != -1;) {
            int32_t left_value = LoadInt32(STORE_Data(sub_.store, s) + nn.offset);
            int32_t right_value = a.type == DBTK_SMALLINT ? LoadInt16(Value(c.entry, c.attr, r))
                                                          : LoadInt32(Value(c.entry, c.attr, r));
            found = CmpIntValues(c.op, left_value, right_value);
          }
          if (found) out.push_back(r);
        }
        return RowSet(c.entry, out);
      }
      case Cond::Kind::NotExistsPlain: {
        auto n = std::make_shared<MNode>();
        n->rowset = true;
        // The answer is the same for every row. True leaves the node without lists, which
        // restricts nothing; false puts an empty list on entry 0, which empties the whole result.
        // The call is not limited, so it never sets cut_.
        if (SubValues(c.ints[0]).empty()) n->lists[0] = {};
        return n;
      }
      case Cond::Kind::Join:
        return PerRow(c);
      case Cond::Kind::And: {
        // The left operand is compiled first because a right-hand atom filters its lists. A nested
        // AND, OR, NOT or join on the right starts from all candidates instead.
        MPtr l = Compile(*c.left);
        bool atom = c.right->kind != Cond::Kind::And && c.right->kind != Cond::Kind::Or &&
                    c.right->kind != Cond::Kind::Not && c.right->kind != Cond::Kind::Join;
        MPtr r = Compile(*c.right, atom ? l.get() : nullptr);
        // Both compiled operands are kept as children: Eval needs them, and the test below still
        // walks the right one's lists if it is a row set.
        if (!l->rowset || !r->rowset) return PerRow(c, {l, r});
        auto n = std::make_shared<MNode>();
        n->rowset = true;
        // An entry that only one operand restricts keeps that operand's list unchanged, here and
        // in the loop after it.
        for (auto& [p, list] : l->lists)
          if (!r->lists.count(p)) n->lists[p] = list;
        for (auto& [p, list] : r->lists) {
          if (!l->lists.count(p)) {
            n->lists[p] = list;
            continue;
          }
          const List& ll = l->lists[p];
          // The shorter list gives the order, and the right one does when the lengths are equal:
          // 5, 2, 7 with 7, 5 gives 7, 5, and 5, 2 with 2, 5 gives 2, 5. A row that the walked
          // list holds twice stays twice.
          const List& walk = ll.size() < list.size() ? ll : list;
          const List& other = &walk == &ll ? list : ll;
          List out;
          for (int32_t v : walk)
            if (Contains(other, v)) out.push_back(v);
          n->lists[p] = out;
        }
        return n;
      }
      case Cond::Kind::Or: {
        MPtr l = Compile(*c.left);
        MPtr r = Compile(*c.right);
        // Lists can be united only when each side restricts the same single entry. For A.AA = 1 OR
        // B.AA = 2 no list per entry can describe the matching pairs, so it is evaluated per row.
        if (!l->rowset || !r->rowset || l->lists.size() != 1 || r->lists.size() != 1 ||
            l->lists.begin()->first != r->lists.begin()->first)
          return PerRow(c, {l, r});
        int p = l->lists.begin()->first;
        const List& a = l->lists[p];
        const List& b = r->lists[p];
        // The longer list comes first, the left one when they are equally long, and then the rows
        // it lacks: 3, 1 with 1, 2 gives 3, 1, 2. Repeated rows survive in the longer list but not
        // among those added.
        const List& longer = a.size() >= b.size() ? a : b;
        const List& shorter = &longer == &a ? b : a;
        List out = longer;
        for (int32_t v : shorter)
          if (!Contains(out, v)) out.push_back(v);
        return RowSet(p, out);
      }
      case Cond::Kind::Not: {
        MPtr x = Compile(*c.left);
        // No lists means true, so its negation is an empty list on entry 0. The negation of false,
        // an empty list on entry 0, becomes all candidates further down.
        if (x->rowset && x->lists.empty()) return RowSet(0, {});
        if (!x->rowset || x->lists.size() != 1) return PerRow(c, {x});
        int p = x->lists.begin()->first;
        List out;
        // Walking the candidates puts the complement back in scan order with each row once,
        // whatever the order of the negated list.
        for (int32_t v : candidates_[static_cast<size_t>(p)])
          if (!Contains(x->lists[p], v)) out.push_back(v);
        return RowSet(p, out);
      }
    }
    return nullptr;
  }

  // Per-row truth for the current rows of the FROM entries.
  bool Eval(const MNode& n, const std::vector<int32_t>& current) const {
    if (n.rowset) {
      // Entries without a list are not tested, so a row set without lists is true for every
      // combination.
      for (const auto& [p, list] : n.lists)
        if (p < static_cast<int>(current.size()) &&
            !Contains(list, current[static_cast<size_t>(p)]))
          return false;
      return true;
    }
    const Cond& c = *n.cond;
    switch (c.kind) {
      case Cond::Kind::And:
        return Eval(*n.children[0], current) && Eval(*n.children[1], current);
      case Cond::Kind::Or:
        return Eval(*n.children[0], current) || Eval(*n.children[1], current);
      case Cond::Kind::Not:
        return !Eval(*n.children[0], current);
      // `current` is indexed by FROM entry, so both sides may name the same entry, as A.AA = A.DD
      // does in a query on one table.
      case Cond::Kind::Join: {
        const ATTRIBREC& a = Attr(c.entry, c.attr);
        const ATTRIBREC& b = Attr(c.entry2, c.attr2);
        const uint8_t* x = Value(c.entry, c.attr, current[static_cast<size_t>(c.entry)]);
        const uint8_t* y = Value(c.entry2, c.attr2, current[static_cast<size_t>(c.entry2)]);
        auto number = [](const ATTRIBREC& at, const uint8_t* p) -> double {
          if (at.type == DBTK_SMALLINT) return LoadInt16(p);
          if (at.type == DBTK_INTEGER) return LoadInt32(p);
          return LoadDouble(p);
        };
        if (a.type == DBTK_CHARACTER)
          return CmpStringValues(c.op, reinterpret_cast<const char*>(x),
                                 reinterpret_cast<const char*>(y));
        // SMALLINT and INTEGER are compared as whole numbers after widening; any other numeric
        // pair is compared as doubles.
        if ((a.type == DBTK_SMALLINT || a.type == DBTK_INTEGER) &&
            (b.type == DBTK_SMALLINT || b.type == DBTK_INTEGER))
          return CmpIntValues(c.op, static_cast<int32_t>(number(a, x)),
                              static_cast<int32_t>(number(b, y)));
        return CmpDoubleValues(c.op, number(a, x), number(b, y));
      }
      default:
        return false;
    }
  }

  const List& Candidates(int p) const { return candidates_[static_cast<size_t>(p)]; }

 private:
  std::vector<Table> tables_;
  int32_t ts_;
  const TABLEREC& sub_;
  std::vector<List> candidates_;
};

// --- the expected result -----------------------------------------------------

struct Expected {
  // Becomes '4' when the row limit stops the walk or a subselect.
  char status = '2';
  std::vector<std::vector<Bytes>> rows;
};

class RandomSelectTest : public QueryTest {
 protected:
  // Runs again for each seed, so the table pointers are replaced every time and must not be kept
  // across seeds.
  void SetUp() override {
    QueryTest::SetUp();
    t1_ = &AddTable("T1", {{"AA", DBTK_INTEGER},
                           {"BB", DBTK_CHARACTER, 4},
                           {"CC", DBTK_FLOAT},
                           {"DD", DBTK_SMALLINT}});
    t2_ = &AddTable("T2", {{"AA", DBTK_INTEGER}, {"EE", DBTK_CHARACTER, 6}});
    sub_ = &AddTable("SUBT", {{"KK", DBTK_INTEGER}, {"NN", DBTK_INTEGER}});
  }

  void Fill(std::mt19937& rng) {
    const char* texts[] = {"a", "ab", "b", "", "ba", "a b"};
    // Up to 7, 4 and 5 rows; each table can also be empty, which exercises the empty lists and an
    // empty subselect.
    int n1 = static_cast<int>(rng() % 8), n2 = static_cast<int>(rng() % 5),
        n3 = static_cast<int>(rng() % 6);
    // Small domains give duplicates; -2147483647 and -32768 are the null values.
    auto small = [&]() { return rng() % 7 == 0 ? -2147483647 : static_cast<int>(rng() % 4); };
    for (int i = 0; i < n1; ++i)
      Insert(*t1_, {small(), texts[rng() % 6], static_cast<double>(rng() % 3) + 0.5,
                    rng() % 6 == 0 ? -32768 : static_cast<int>(rng() % 3)});
    for (int i = 0; i < n2; ++i) Insert(*t2_, {small(), texts[rng() % 6]});
    for (int i = 0; i < n3; ++i)
      Insert(*sub_, {static_cast<int>(rng() % 2), static_cast<int>(rng() % 4)});
  }

  // The order of the draws is part of each seed's case: adding, removing or moving one changes
  // what all seeds test. With one table, entry is 0 without a draw.
  std::unique_ptr<Cond> Atom(std::mt19937& rng, int entries) {
    auto c = std::make_unique<Cond>();
    c->entry = entries == 2 ? static_cast<int>(rng() % 2) : 0;
    const Token ops[] = {'N', 'O', 'P', 'Q', 'R', 'S'};
    c->op = ops[rng() % 6];
    bool a = c->entry == 0;
    switch (rng() % 12) {
      case 0:
      case 1:
        c->kind = Cond::Kind::Compare;
        c->attr = a ? (rng() % 2 ? "AA" : "DD") : "AA";
        c->ints = {static_cast<int>(rng() % 5) - 1};
        break;
      case 2:
        c->kind = Cond::Kind::Compare;
        c->attr = a ? "BB" : "EE";
        c->text_value = true;
        c->text = rng() % 2 ? "ab" : "b";
        break;
      case 3:
        c->kind = Cond::Kind::Like;
        c->attr = a ? "BB" : "EE";
        c->text = rng() % 2 ? "a%" : "%b%";
        break;
      case 4:
      case 10:
      case 11: {
        // Lists of several values come out in value order, not scan order.
        c->kind = Cond::Kind::In;
        c->attr = "AA";
        int n = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i) c->ints.push_back(static_cast<int>(rng() % 4));
        break;
      }
      case 5:
        c->kind = Cond::Kind::Between;
        // T1.CC holds 0.5, 1.5 or 2.5 and the bounds are whole numbers, so no CC value lies
        // exactly on a bound.
        c->attr = a ? "CC" : "AA";
        c->ints = {static_cast<int>(rng() % 3), static_cast<int>(rng() % 4)};
        break;
      case 6:
        if (entries == 2) {
          c->kind = Cond::Kind::Join;
          // A join always has A on its left, whatever entry was drawn above, and pairs text with
          // text or number with number.
          c->entry = 0;
          c->entry2 = 1;
          bool text = rng() % 3 == 0;
          c->attr = text ? "BB" : "AA";
          c->attr2 = text ? "EE" : "AA";
        } else {
          c->kind = Cond::Kind::Join;
          c->entry = c->entry2 = 0;
          c->attr = "AA";
          c->attr2 = "DD";
        }
        break;
      case 7:
        c->kind = rng() % 2 ? Cond::Kind::InSub : Cond::Kind::EqSub;
        c->attr = "AA";
        c->ints = {static_cast<int>(rng() % 2)};
        break;
      case 8:
        c->kind = Cond::Kind::Exists;
        c->attr = a ? (rng() % 2 ? "AA" : "DD") : "AA";
        break;
      default:
        c->kind = Cond::Kind::NotExistsPlain;
        // Fill stores only 0 and 1 in KK, so a drawn 2 makes the EXISTS false for certain.
        c->ints = {static_cast<int>(rng() % 3)};
        break;
    }
    return c;
  }

  // At depth 0 only an atom is possible, so the test's depth of 2 gives at most four atoms. Above
  // that, one draw in three ends in an atom early.
  std::unique_ptr<Cond> Condition(std::mt19937& rng, int entries, int depth) {
    if (depth == 0 || rng() % 3 == 0) return Atom(rng, entries);
    auto c = std::make_unique<Cond>();
    switch (rng() % 3) {
      case 0:
        c->kind = Cond::Kind::And;
        break;
      case 1:
        c->kind = Cond::Kind::Or;
        break;
      default:
        c->kind = Cond::Kind::Not;
        c->left = Condition(rng, entries, depth - 1);
        return c;
    }
    c->left = Condition(rng, entries, depth - 1);
    c->right = Condition(rng, entries, depth - 1);
    return c;
  }

  Bytes Cell(int entry, const ATTRIBREC& a, int32_t row) {
    const TABLEREC& t = entry == 0 ? *t1_ : *t2_;
    const uint8_t* p = STORE_Data(t.store, row) + a.offset;
    // A text cell ends with its first zero byte, which is included; other types give their full
    // stored size.
    if (a.type == DBTK_CHARACTER)
      return Bytes(p, p + std::strlen(reinterpret_cast<const char*>(p)) + 1);
    return Bytes(p, p + a.size);
  }

  TABLEREC* t1_ = nullptr;
  TABLEREC* t2_ = nullptr;
  TABLEREC* sub_ = nullptr;
};

TEST_F(RandomSelectTest, MatchesTheModel) {
  for (unsigned seed = 1; seed <= 2000; ++seed) {
    std::mt19937 rng(seed);
    // Each seed starts from an empty engine. The fixture was already set up before the test body,
    // so TearDown comes first, and the last SetUp is matched by the framework's own TearDown.
    ENGINE_ResetForTests();
    TearDown();
    SetUp();
    Fill(rng);
    int entries = 1 + static_cast<int>(rng() % 2);
    std::unique_ptr<Cond> cond = rng() % 8 ? Condition(rng, entries, 2) : nullptr;
    int items = static_cast<int>(rng() % 4);  // 0: A.AA, A.BB  1: *  2: COUNT(*)  3: DISTINCT A.BB
    int order =
        static_cast<int>(rng() % 3);  // 0: none  1: A.AA  2: A.BB DESC, A.AA (not with COUNT(*))
    if (items == 2) order = 0;
    // DISTINCT selects A.BB alone, while the comparison further down expects A.AA in cell 0 and
    // A.BB in cell 1.
    if (items == 3 && order == 2) order = 0;
    if (items == 3 && order == 1) order = 0;
    int32_t limit = rng() % 5 == 0 ? static_cast<int32_t>(rng() % 4) : 30000;
    Conn().max_results = limit;

    std::vector<Table> tables{{t1_, "T1"}};
    if (entries == 2) tables.push_back({t2_, "T2"});
    std::string sql = "SELECT ";
    sql += items == 0 ? "A.AA, A.BB" : items == 1 ? "*" : items == 2 ? "COUNT(*)" : "DISTINCT A.BB";
    sql += " FROM T1 A";
    if (entries == 2) sql += ", T2 B";
    if (cond) sql += " WHERE " + CondSql(*cond);
    if (order == 1) sql += " ORDER BY A.AA";
    if (order == 2) sql += " ORDER BY A.BB DESC, A.AA";

    // The model.
    Model model(tables, Db().timestamp + 1, *sub_);
    model.limit_ = limit;
    MPtr compiled = cond ? model.Compile(*cond) : nullptr;
    bool per_row = compiled && !compiled->rowset;
    // The node whose lists the walk uses. A per-row AND still lends its right operand's lists:
    // A.AA = B.AA AND B.AA IN (1, 2) walks only the IN rows of B, but with the operands exchanged
    // all rows of B are walked. The test for And comes first because other per-row nodes may have
    // no second child.
    const MNode* restricting = nullptr;
    if (!per_row)
      restricting = compiled.get();
    else if (cond->kind == Cond::Kind::And && compiled->children[1]->rowset)
      restricting = compiled->children[1].get();
    std::vector<List> in_use;
    for (int p = 0; p < entries; ++p) {
      if (restricting && restricting->lists.count(p))
        in_use.push_back(restricting->lists.at(p));
      else
        in_use.push_back(model.Candidates(p));
    }
    std::vector<std::pair<int, const ATTRIBREC*>> columns;
    if (items == 0 || items == 3) {
      if (items == 0) columns.push_back({0, t1_->attributes.Find("AA")});
      columns.push_back({0, t1_->attributes.Find("BB")});
    } else if (items == 1) {
      for (int p = 0; p < entries; ++p)
        tables[static_cast<size_t>(p)].rec->attributes.ForEach(
            [&](int32_t, const std::string&, const ATTRIBREC& a) {
              columns.push_back({p, &a});
            });
    }
    Expected expected;
    std::vector<std::vector<int32_t>> combos;  // rows of the result as row combinations
    bool any_empty = false;
    for (const List& l : in_use) any_empty |= l.empty();
    int32_t count = 0;
    bool counted_row = false;
    if (!per_row) {
      // COUNT(*) over lists is the product of their lengths; nothing is walked, the limit plays no
      // part, and there is one result row even when the count is 0.
      if (items == 2) {
        uint32_t product = 1;
        for (const List& l : in_use) product *= static_cast<uint32_t>(l.size());
        count = static_cast<int32_t>(product);
        counted_row = true;
      } else if (!any_empty) {
        std::vector<size_t> pos(in_use.size(), 0);
        do {
          combos.push_back(Combination(in_use, pos));
          // Tested after the row is added, so 3 combinations under a limit of 3 already give '4',
          // and a limit of 0 never stops this walk. The per-row branch handles 0 on its own, with
          // no rows and '4'.
          if (static_cast<int32_t>(combos.size()) == limit) {
            expected.status = '4';
            break;
          }
        } while (NextCombination(in_use, pos));
      }
    } else if (!any_empty) {
      if (limit == 0) {
        expected.status = '4';
      } else {
        std::vector<size_t> pos(in_use.size(), 0);
        int32_t rows = 0;
        do {
          std::vector<int32_t> cur = Combination(in_use, pos);
          if (model.Eval(*compiled, cur)) {
            // COUNT(*) has a single result row, so only the first match adds to `rows`. A limit of
            // 1 therefore stops at the first match with a count of 1, and a higher limit never
            // cuts the count.
            if (items != 2 || !counted_row) {
              if (items != 2) combos.push_back(cur);
              ++rows;
            }
            counted_row = true;
            ++count;
          }
          if (rows == limit) {
            expected.status = '4';
            break;
          }
        } while (NextCombination(in_use, pos));
      }
    }
    if (items == 2) {
      // Without any match a per-row COUNT(*) gives no row at all, not a row with 0.
      if (counted_row) expected.rows.push_back({test_support::Le32(count)});
    } else {
      // The limit has already cut the combinations, so DISTINCT and ORDER BY work only on the rows
      // that were kept.
      for (const auto& combo : combos) {
        std::vector<Bytes> row;
        for (const auto& [p, a] : columns)
          row.push_back(Cell(p, *a, combo[static_cast<size_t>(p)]));
        expected.rows.push_back(row);
      }
    }
    if (items == 3) {
      // DISTINCT: a row goes when a later row equals it.
      std::vector<std::vector<Bytes>> kept;
      // Comparing cell 0 is enough, since DISTINCT has only that column. The texts b, a, b become
      // a, b.
      for (size_t i = 0; i < expected.rows.size(); ++i) {
        bool later = false;
        for (size_t j = i + 1; j < expected.rows.size() && !later; ++j)
          later = CmpStrg(reinterpret_cast<const char*>(expected.rows[i][0].data()),
                          reinterpret_cast<const char*>(expected.rows[j][0].data())) == 0;
        if (!later) kept.push_back(expected.rows[i]);
      }
      expected.rows = kept;
    }
    if (order != 0) {
      auto cmp = [&](const std::vector<Bytes>& x, const std::vector<Bytes>& y) {
        // Columns: AA (0), BB (1) in both select lists that order.
        auto int_of = [](const Bytes& b) { return LoadInt32(b.data()); };
        auto text_cmp = [](const Bytes& a, const Bytes& b) {
          return CmpStrg(reinterpret_cast<const char*>(a.data()),
                         reinterpret_cast<const char*>(b.data()));
        };
        int ia = int_of(x[0]), ib = int_of(y[0]);
        // Compared rather than subtracted, because the difference from -2147483647 can overflow an
        // int.
        int by_aa = ia < ib ? -1 : ia > ib;
        if (order == 1) return by_aa;
        int r = -text_cmp(x[1], y[1]);
        return r != 0 ? r : by_aa;
      };
      auto& rows = expected.rows;
      // Swapping at once moves equal keys past each other, and their other cells make that
      // visible. A library sort here would order ties differently and fail the comparison.
      for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
          if (cmp(rows[j], rows[i]) < 0) std::swap(rows[i], rows[j]);
    }

    // A subselect cut short marks the whole statement, even if the outer walk reached its end.
    if (model.cut_) expected.status = '4';
    Response r = QueryTest::Sql(sql);
    // The seed in the message is enough to rebuild the case, and the first mismatch ends the test.
    ASSERT_EQ(r.status, expected.status) << "seed " << seed << ": " << sql << " " << r.error;
    ASSERT_EQ(r.rows, expected.rows) << "seed " << seed << ": " << sql;
  }
}

}  // namespace
}  // namespace query_test
