/*
 * Reads a version's XML Schema from the compiled-in resources and, for a host other than the
 * default, puts that host's namespace in place of the shipped one.
 */
#include "station/exchange/exchange_schema.h"

#include "station/exchange/exchange_format.h"

#include <QFile>

namespace qaltin::station::exchange {

QString schema_file_name(int index)
{
    return QStringLiteral("spectraexchange-%1.xsd").arg(QString::fromLatin1(version_of(index).version));
}

QString shipped_schema(int index, const QString& host)
{
    // schema_file_name looks the version up without a check, so an unknown index has to stop here.
    if (!known_index(index))
        return {};
    QFile f(QStringLiteral(":/refdata/spectraexchange/") + schema_file_name(index));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (host != default_namespace_host)
        text.replace(vendor_namespace(default_namespace_host), vendor_namespace(host));
    return text;
}

}  // namespace qaltin::station::exchange
