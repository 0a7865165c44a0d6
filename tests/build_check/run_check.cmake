# The test of the build's widget check: a logic file that includes only what logic may
# passes; one that includes <QWidget>, a Qt Widgets header by its module path, or a header
# of a forms folder fails, naming the file and the header.
file(MAKE_DIRECTORY ${WORK})

function(run_probe name text expect_failure)
  set(src ${WORK}/${name}.cpp)
  file(WRITE ${src} "${text}")
  file(WRITE ${WORK}/${name}_sources.txt "${src}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCES_FILE=${WORK}/${name}_sources.txt -DHEADERS_FILE=${HEADERS_FILE}
            -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_failure)
    if(rc EQUAL 0)
      message(FATAL_ERROR "${name}: the check let a widget header through")
    endif()
    if(NOT err MATCHES "${name}\\.cpp")
      message(FATAL_ERROR "${name}: the check's message does not name the file:\n${err}")
    endif()
  elseif(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check refused a clean logic file:\n${err}")
  endif()
endfunction()

run_probe(clean_logic "#include \"platform/db/database.h\"\n#include <QString>\n#include <QPainter>\n#include <QSqlQuery>\n" FALSE)
run_probe(includes_qwidget "#include <QString>\n#include <QWidget>\n" TRUE)
run_probe(includes_module_path "  #  include <QtWidgets/QComboBox>\n" TRUE)
run_probe(includes_print_dialog "#include <QPrintDialog>\n" TRUE)
run_probe(includes_forms_header "#include \"station/registers/forms/partner_form.h\"\n" TRUE)
