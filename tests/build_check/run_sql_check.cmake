# The test of the check that forms run no SQL and open no database file: small source
# trees, each a probe, that the check must refuse naming every offending file and line, or
# pass; then the program's own sources, which must pass.
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# A file of a probe's tree.
function(probe_file probe path text)
  file(WRITE ${WORK}/${probe}/${path} "${text}")
endfunction()

# Runs the check on a probe's tree; the rest of the arguments are the "path:line" it must
# name, and nothing else (none: it must pass).
function(expect_findings probe)
  set(root ${WORK}/${probe})
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT ARGN)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${probe}: the check refused a clean tree:\n${err}")
    endif()
    return()
  endif()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${probe}: the check let SQL in a form through")
  endif()
  foreach(finding IN LISTS ARGN)
    string(FIND "${err}" "${root}/${finding}:" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${probe}: the check's message does not name ${finding}:\n${err}")
    endif()
  endforeach()
  # A clean line of a refused file stays unnamed.
  string(REGEX MATCHALL "${root}/[^\n]*:[0-9]+:" named "${err}")
  list(LENGTH named named_count)
  list(LENGTH ARGN expected_count)
  if(NOT named_count EQUAL expected_count)
    message(FATAL_ERROR "${probe}: the check named ${named_count} lines, ${expected_count} expected:\n${err}")
  endif()
endfunction()

# Texts that only look like SQL, and SQL where logic keeps it.
probe_file(clean "station/forms/clean_form.cpp"
  "#include \"platform/db/database.h\"
#include \"station/picklists/partner_selection.h\"
// The \"Select\" mode; \"Update\" it.
const auto mode = QStringLiteral(\"Select\");
const auto title = tr(\"Selection \");
const auto quoted = QStringLiteral(\"a \\\" select x\") + u\"\\\" delete x\";
const char q = '\"'; const auto t = \"Creates\";
const int n = db::database::open_connection_count();
auto rows = load_partner_selection(path);
")
probe_file(clean "station/partner_logic.cpp"
  "#include <QSqlQuery>
auto db = db::database::open(path);
auto q = db->exec(QStringLiteral(\"SELECT nev FROM partner\"));
")
probe_file(clean "platform/uitools/query.cpp" "auto q = db.exec(\"DELETE FROM t\");\n")
expect_findings(clean)

# Each kind of SQL in a form, in any case, with blanks, over a line break, in a header.
probe_file(statements "station/exchange/forms/window.cpp"
  "#include <QString>

void f()
{
    auto any = db.exec(QStringLiteral(\"SELECT 1 FROM partnerdolgozo LIMIT 1\"));
    auto q = db.exec(QStringLiteral(
        \"  select nev, telefon \"
        \"FROM partnerdolgozo\"));
    db.exec(u\"INSERT INTO t VALUES (?)\", {1}); db.exec(\"Delete\\tFROM t\");
    db.exec(QStringLiteral(\"UPDATE t SET a = 1\"));
    db.exec(\"x\", QStringLiteral(\"create table x (a)\"));
    db.exec(R\"(SELECT * FROM t)\");
    db.exec(\"SELECT*FROM t\");
}
")
probe_file(statements "station/forms/grid.h"
  "#pragma once
#include <QSqlQuery>
class grid { QSqlQuery q_; };
")
expect_findings(statements
  "station/exchange/forms/window.cpp:5" "station/exchange/forms/window.cpp:7"
  "station/exchange/forms/window.cpp:9" "station/exchange/forms/window.cpp:10"
  "station/exchange/forms/window.cpp:11" "station/exchange/forms/window.cpp:12"
  "station/exchange/forms/window.cpp:13" "station/forms/grid.h:2" "station/forms/grid.h:3")

# A form or a widget of the platform that opens a database file.
probe_file(opens "station/picklists/forms/list.cpp"
  "void f()
{
    auto db = db::database::open(call.container, db::database::mode::existing);
}
")
probe_file(opens "platform/ui/grid.cpp"
  "auto db = database::open (file);
auto q = db->exec(QStringLiteral(\"SELECT * FROM x\"));
")
expect_findings(opens "station/picklists/forms/list.cpp:3" "platform/ui/grid.cpp:1" "platform/ui/grid.cpp:2")

# The program's own forms.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SOURCES} -P ${CHECK}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${err}")
endif()
