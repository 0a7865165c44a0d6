#pragma once
// The XML Schema of each written version, written by hand from the format and shipped in
// refdata/spectraexchange/ with the default namespace host: the order of the elements, the
// leaves' types and codes, the elements that must be there and what each version has. They
// check the files the program writes; the reader takes what the authority sends more freely
// (another order, unknown groups, letter case) and checks nothing against them.

#include <QString>

namespace qaltin::station::exchange {

// The file name of the shipped schema ("spectraexchange-2.61.0.xsd").
QString schema_file_name(int index);
// The shipped schema (from the compiled-in reference data) for the namespace of the host;
// empty when the index has none.
QString shipped_schema(int index, const QString& host);

}  // namespace qaltin::station::exchange
