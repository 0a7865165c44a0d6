#pragma once
// The XML Schema of each written version, made from the element tables: the writer's order
// as sequences, every leaf optional (an empty value is left out), the value types from the
// encodings, items the reader takes but that are never written optional in every version.
// The schemas ship in refdata/spectraexchange/ with the default namespace host.

#include <QString>

namespace qaltin::station::exchange {

// The schema of the version index (1 to 4) for the namespace of the host.
QString schema_text(int index, const QString& host);
// The file name of the shipped schema ("spectraexchange-2.61.0.xsd").
QString schema_file_name(int index);
// The shipped schema (from the compiled-in reference data) for the namespace of the host;
// empty when the index has none.
QString shipped_schema(int index, const QString& host);

}  // namespace qaltin::station::exchange
