/*
 * Feeds SQL text to SQL_Parse and compares the bytes it leaves in the shared request buffer with
 * an expected token string. Tokens turns the expected notation into bytes, RequestBufferBytes
 * copies the buffer out, and Render turns bytes back into notation so that a mismatch can be read.
 * The buffer outlives each call, so DBquery_reset has to run before a case starts. The last two
 * tests call DBquery_addwhere directly, once behind a request begun by hand and once with texts it
 * must reject.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "request_tokens.h"
#include "sqlfront/parser/parser.h"

namespace {

using parser_test::Bytes;
using parser_test::Render;
using parser_test::RequestBufferBytes;
using parser_test::Tokens;

// In the notation a(T) is the byte 'a', a 2-byte length of 2 that counts the NUL, then "T" and the
// NUL; d(100) is 'd' and a 4-byte integer.
struct RequestCase {
  std::string sql;
  std::string request;  // in the notation of Tokens()
};

void ExpectRequests(const std::vector<RequestCase>& cases) {
  for (const RequestCase& c : cases) {
    // SQL_Parse upper-cases words in the text it is given, so it gets a copy and c.sql stays as
    // written for the failure output.
    std::string text = c.sql;
    std::string message;
    DBquery_reset();
    // A case that does not parse ends the whole table here, because ASSERT_EQ returns from this
    // function; a mismatch further down lets the later cases run.
    ASSERT_EQ(SQL_Parse(text.data(), message), 1) << c.sql << "\n" << message;
    EXPECT_EQ(message, "") << c.sql;
    Bytes got = RequestBufferBytes();
    Bytes expected = Tokens(c.request);
    EXPECT_EQ(Render(got), Render(expected)) << c.sql;
    // Render stops at a payload that is cut or malformed, so differences behind such a place show
    // up only in this byte comparison.
    EXPECT_EQ(got, expected) << c.sql;
  }
}

// Columns stand before 'v' and tables after it, with an alias as an 'f' text behind its table. The
// order list is enclosed in two 'H' bytes, where ']' follows a descending column and ASC leaves no
// mark: "A ASC, B DESC, C" gives a(A) a(B) ] a(C).
TEST(ParserRequest, SelectBodies) {
  ExpectRequests({
      {"SELECT * FROM TELNR;", "C | W v a(TELNR) x"},
      {"select t.name, max(t.id) from telnr t order by t.name desc, id;",
       "C | f(T) a(NAME) J f(T) a(ID) v a(TELNR) f(T) H D a(T) a(NAME) ] a(ID) H x"},
      {"SELECT A, DISTINCT B FROM T;", "C | a(A) 7 a(B) v a(T) x"},
      {"SELECT DISTINCT t.*, COUNT(*), MIN(B) FROM T t, U;",
       "C | 7 f(T) W C I a(B) v a(T) f(T) a(U) x"},
      {"SELECT A FROM T ORDER BY A ASC, B DESC, C;", "C | a(A) v a(T) H a(A) a(B) ] a(C) H x"},
      // Nothing after the statement's ';' is read.
      {"SELECT * FROM T; DELETE FROM T;", "C | W v a(T) x"},
      {"SELECT * FROM T; garbage 'unterminated", "C | W v a(T) x"},
  });
}

// Operators follow their operands: in the first case T negates the LIKE, y joins it with B = 'x',
// and z joins that with A = 1, so AND binds tighter than OR. An IN list ends with its element
// count before M: (1, 2, 3) gives d(1) d(2) d(3) d(3) M, and a subselect counts as one. 2147483648
// does not fit an int32 and is sent as a double.
TEST(ParserRequest, WhereConditionsArePostfix) {
  ExpectRequests({
      {"SELECT COUNT(*) FROM T WHERE A = 1 OR B = 'x' AND NOT K LIKE 'y%';",
       "C | C v a(T) w a(A) d(1) R a(B) f(x) R a(K) f(y%) V T y z w x"},
      {"SELECT A FROM T WHERE B IN (1, 2, 3);", "C | a(A) v a(T) w a(B) d(1) d(2) d(3) d(3) M w x"},
      {"SELECT A FROM T WHERE B IN (SELECT K FROM U);",
       "C | a(A) v a(T) w a(B) u a(K) v a(U) d(1) M w x"},
      {"SELECT * FROM T WHERE EXISTS (SELECT * FROM U WHERE X = 1);",
       "C | W v a(T) w = W v a(U) w a(X) d(1) R w L w x"},
      {"SELECT * FROM T WHERE A BETWEEN 1 AND 5 AND B = 2;",
       "C | W v a(T) w a(A) d(1) d(5) Y a(B) d(2) R y w x"},
      {"SELECT * FROM T WHERE NOT A IN (1);", "C | W v a(T) w a(A) d(1) d(1) M T w x"},
      // Parentheses fix the order, qualified names are prefix 'D' forms and
      // literals may stand on the left.
      {"SELECT * FROM T x, U WHERE (x.A = U.B OR 1 < C) AND D >= 1.5;",
       "C | W v a(T) f(X) a(U) w D a(X) a(A) D a(U) a(B) R d(1) a(C) N z a(D) e(1.5) Q y w x"},
      {"SELECT * FROM T WHERE NOT (A <> 1 OR B <= 2) AND C > 'q';",
       "C | W v a(T) w a(A) d(1) S a(B) d(2) P z T a(C) f(q) O y w x"},
      {"SELECT * FROM T WHERE A = (SELECT MAX(U.B) FROM U) OR K;",
       "C | W v a(T) w a(A) u J f(U) a(B) v a(U) R a(K) z w x"},
      // A bare subselect as an element is written with no mark in front.
      {"SELECT * FROM T WHERE (SELECT * FROM U);", "C | W v a(T) w W v a(U) w x"},
      {"SELECT * FROM T WHERE A IN ('x', -2, 2147483648, 1E2) ORDER BY A;",
       "C | W v a(T) w a(A) f(x) d(-2) e(2147483648) e(100) d(4) M w H a(A) H x"},
      {"SELECT * FROM T WHERE A = 'It\\'s' AND B LIKE 'MiXed';",
       "C | W v a(T) w a(A) f(It's) R a(B) f(MiXed) V y w x"},
  });
}

// A column is its name, a type byte, a length for CHARACTER and BINARY, and 'F' for NOT NULL. In
// INSERT the 'X' stands before the values even when no column list is given. The last four
// statements end without the closing 'x'.
TEST(ParserRequest, DefinitionsAndChanges) {
  ExpectRequests({
      {"CREATE TABLE PASSWD (PASSWD_ID CHARACTER(8), SUBNUMMER SMALLINT NOT NULL, AT TIMESTAMP);",
       "5 | a(PASSWD) a(PASSWD_ID) 0 d(8) a(SUBNUMMER) 1 F a(AT) 6 x"},
      {"create table t (a integer, b float, c date, d time, e binary(10) not null);",
       "5 | a(T) a(A) 2 a(B) 3 a(C) 4 a(D) 5 a(E) \\xA6 d(10) F x"},
      {"CREATE UNIQUE INDEX XTELNR01 ON TELNR (TELNR_ID);",
       "8 | a(XTELNR01) a(TELNR) a(TELNR_ID) x"},
      {"CREATE INDEX I ON T (A, B);", "7 | a(I) a(T) a(A) a(B) x"},
      {"INSERT INTO T VALUES (1, 'a', 2.5, -3);", "E | a(T) X d(1) f(a) e(2.5) d(-3) x"},
      {"INSERT INTO T (A, B) VALUES ('x', 1E2);", "E | a(T) a(A) a(B) X f(x) e(100) x"},
      {"UPDATE T SET A = 1, B = 'z' WHERE K = 2;",
       "I | a(T) a(A) d(1) a(B) f(z) w a(K) d(2) R w x"},
      {"UPDATE T SET A = 1.5;", "I | a(T) a(A) e(1.5) x"},
      {"DELETE FROM T;", "G | a(T) x"},
      {"DELETE FROM T WHERE T.B <> 'q';", "G | a(T) w D a(T) a(B) f(q) S w x"},
      {"CREATE DATABASE D;", "3 | a(D)"},
      {"DROP DATABASE;", "4 |"},
      {"DROP TABLE T;", "6 | a(T)"},
      {"DROP INDEX I;", "9 | a(I)"},
  });
}

// Different texts may give one request: END, COMMIT and an empty statement all give K. MAX without
// a number sends 'F' in place of the integer. DECLARE is the one case here that carries a select
// body, and so the one that ends in 'x'.
TEST(ParserRequest, ControlStatements) {
  ExpectRequests({
      {"DECLARE C1 CURSOR FOR SELECT * FROM T;", "N | a(C1) W v a(T) x"},
      {"FETCH ALL IN C1;", "O | % a(C1)"},
      {"FETCH IN C1;", "O | a(C1)"},
      {"FETCH FROM C1;", "O | a(C1)"},  // the word after FETCH is not checked
      {"CLOSE C1;", "P | a(C1)"},
      {"MAX 100;", "T | d(100)"},
      {"MAX -0;", "T | d(0)"},
      {"MAX;", "T | F"},
      {"SHOW DATABASES;", "S | \\xF6"},
      {"SHOW TABLES;", "S | \\xFC"},
      {"SHOW INDICES;", "S | \\xE4"},
      {"SHOW INDICES ON TABLE TELNR;", "S | ? \\xE4 a(TELNR)"},
      {"SHOW TABLE TELNR;", "S | ? a(TELNR)"},
      {"SHOW INDEX XTELNR01;", "S | 9 a(XTELNR01)"},
      {"SET TABLE T STATIC;", "Q | a(T)"},
      {"SET TABLE T SECURE;", "U | a(T)"},
      {"SET DATABASE D;", "X | a(D)"},
      {"SAVE DATABASE;", "R |"},
      {"BEGIN;", "J |"},
      {"END;", "K |"},
      {"COMMIT;", "K |"},
      {";;", "K |"},
      {"ABORT;", "M |"},
      {"STOP;", "V |"},
  });
}

TEST(ParserRequest, NamesAreUpperCasedInTheCallersText) {
  std::string text = "select nAme_x from telnr where name = 'MiXed';";
  std::string message;
  DBquery_reset();
  ASSERT_EQ(SQL_Parse(text.data(), message), 1);
  // The change in place stops at '_', so nAme_x becomes NAME_x, and quoted text keeps its case.
  EXPECT_EQ(text, "SELECT NAME_x FROM TELNR WHERE NAME = 'MiXed';");
}

// The table modules append a condition to a request they built themselves.
TEST(AddWhere, AppendsTheConditionOnly) {
  DBquery_reset();
  DBquery_addcmd('H');
  DBquery_addtokstring('a', "TELNR");
  std::string text = "where telnr_id = 'ab12CD34' this is not read";
  std::string message;
  // Reading stops once the condition is complete, so the words behind it cause no error, and no
  // closing 'x' is added after the second 'w'.
  ASSERT_EQ(DBquery_addwhere(text.data(), &message), 1) << message;
  EXPECT_EQ(Render(RequestBufferBytes()), "H | a(TELNR) w a(TELNR_ID) f(ab12CD34) R w");
  EXPECT_EQ(RequestBufferBytes(), Tokens("H | a(TELNR) w a(TELNR_ID) f(ab12CD34) R w"));
  // Only the letter run that starts a word is upper-cased in place.
  EXPECT_EQ(text.substr(0, 16), "WHERE TELNR_id =");
}

TEST(AddWhere, Failures) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"A = 1", "Syntax error: WHERE expected (found '<identifier value>')"},
      {"WHERE A = ", "Syntax error: expr-value expected (found '<unknown token>')"},
      {"WHERE A = 'x", "Unexpected end of query (expected expression)"},
  };
  for (Case& c : cases) {
    std::string text = c.text;
    std::string message;
    DBquery_reset();
    EXPECT_EQ(DBquery_addwhere(text.data(), &message), 0) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
    // The failed call may have upper-cased words in the text, so it is restored before the second
    // call.
    text = c.text;
    EXPECT_EQ(DBquery_addwhere(text.data(), nullptr), 0) << c.text;  // messages discarded
  }
}

}  // namespace
