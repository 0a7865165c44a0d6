#include "station/exchange/exchange_schema.h"

#include "station/exchange/exchange_elements.h"
#include "station/exchange/exchange_format.h"

#include <QFile>
#include <QXmlStreamWriter>

#include <functional>

namespace qaltin::station::exchange {

namespace {

// The named simple types every schema declares.
void write_simple_types(QXmlStreamWriter& w)
{
    auto restriction = [&](const QString& name, const QString& base, const std::function<void()>& facets) {
        w.writeStartElement(QStringLiteral("xs:simpleType"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeStartElement(QStringLiteral("xs:restriction"));
        w.writeAttribute(QStringLiteral("base"), base);
        facets();
        w.writeEndElement();
        w.writeEndElement();
    };
    auto facet = [&](const QString& kind, const QString& value) {
        w.writeEmptyElement(kind);
        w.writeAttribute(QStringLiteral("value"), value);
    };
    restriction(QStringLiteral("integer"), QStringLiteral("xs:integer"), [] {});
    restriction(QStringLiteral("number"), QStringLiteral("xs:decimal"), [] {});
    for (int d : {1, 2, 3, 5, 6, 12})
        restriction(QStringLiteral("decimal%1").arg(d), QStringLiteral("xs:decimal"),
                    [&] { facet(QStringLiteral("xs:fractionDigits"), QString::number(d)); });
    // A mantissa with a point, E and a signed exponent.
    restriction(QStringLiteral("watts"), QStringLiteral("xs:double"),
                [&] { facet(QStringLiteral("xs:pattern"), QStringLiteral("-?[0-9]+\\.[0-9]+E[+\\-][0-9]+")); });
    restriction(QStringLiteral("date"), QStringLiteral("xs:date"),
                [&] { facet(QStringLiteral("xs:pattern"), QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")); });
    restriction(QStringLiteral("hours"), QStringLiteral("xs:string"),
                [&] { facet(QStringLiteral("xs:pattern"), QStringLiteral("[0-2][0-9][0-5][0-9]-[0-2][0-9][0-5][0-9]")); });
}

QString named_type(const item_def& i)
{
    switch (i.type) {
    case value_type::integer: return QStringLiteral("integer");
    case value_type::decimal: return i.decimals < 0 ? QStringLiteral("number") : QStringLiteral("decimal%1").arg(i.decimals);
    case value_type::watts: return QStringLiteral("watts");
    case value_type::date: return QStringLiteral("date");
    case value_type::hours: return QStringLiteral("hours");
    case value_type::text: return i.pattern.isEmpty() ? QStringLiteral("xs:string") : QString();
    case value_type::choice: return {};
    }
    return QStringLiteral("xs:string");
}

// The prefix of the schema's own types: they live in the target namespace.
QString own(const QString& type)
{
    return type.startsWith(QLatin1String("xs:")) ? type : QStringLiteral("se:") + type;
}

void write_leaf(QXmlStreamWriter& w, const item_def& i)
{
    const QString type = named_type(i);
    if (!type.isEmpty()) {
        w.writeEmptyElement(QStringLiteral("xs:element"));
        w.writeAttribute(QStringLiteral("name"), i.name);
        w.writeAttribute(QStringLiteral("type"), own(type));
        w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        return;
    }
    w.writeStartElement(QStringLiteral("xs:element"));
    w.writeAttribute(QStringLiteral("name"), i.name);
    w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("xs:simpleType"));
    w.writeStartElement(QStringLiteral("xs:restriction"));
    w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
    if (i.type == value_type::choice) {
        for (const QString& c : i.choices) {
            w.writeEmptyElement(QStringLiteral("xs:enumeration"));
            w.writeAttribute(QStringLiteral("value"), c);
        }
    } else {
        w.writeEmptyElement(QStringLiteral("xs:pattern"));
        w.writeAttribute(QStringLiteral("value"), i.pattern);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

void write_child(QXmlStreamWriter& w, const item_def& i, bool in_choice)
{
    w.writeEmptyElement(QStringLiteral("xs:element"));
    w.writeAttribute(QStringLiteral("name"), i.name);
    w.writeAttribute(QStringLiteral("type"), own(i.content));
    if (!in_choice) {
        w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        if (i.repeated)
            w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    }
}

void write_complex_type(QXmlStreamWriter& w, const element_def& e, int index)
{
    w.writeStartElement(QStringLiteral("xs:complexType"));
    w.writeAttribute(QStringLiteral("name"), e.type_name.isEmpty() ? e.name : e.type_name);
    w.writeStartElement(QStringLiteral("xs:sequence"));
    int open_group = 0;
    for (const item_def& i : e.items) {
        if (!i.in_schema(index))
            continue;
        if (open_group && i.choice_group != open_group) {
            w.writeEndElement();
            open_group = 0;
        }
        if (i.choice_group && !open_group) {
            w.writeStartElement(QStringLiteral("xs:choice"));
            w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
            open_group = i.choice_group;
        }
        if (i.element)
            write_child(w, i, open_group != 0);
        else
            write_leaf(w, i);
    }
    if (open_group)
        w.writeEndElement();
    w.writeEndElement();  // sequence
    for (const attribute_def& a : e.attributes) {
        if (a.use == item_use::written && index < a.from)
            continue;
        w.writeEmptyElement(QStringLiteral("xs:attribute"));
        w.writeAttribute(QStringLiteral("name"), a.name);
        w.writeAttribute(QStringLiteral("type"), a.type == value_type::integer ? QStringLiteral("xs:integer") : QStringLiteral("xs:string"));
        if (a.required)
            w.writeAttribute(QStringLiteral("use"), QStringLiteral("required"));
        // The root names the version of the schema.
        if (e.name == root_element && a.name == u"version")
            w.writeAttribute(QStringLiteral("fixed"), QString::fromLatin1(version_of(index).version));
    }
    w.writeEndElement();  // complexType
}

}  // namespace

QString schema_text(int index, const QString& host)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeComment(QStringLiteral(" SPECTRAexchange %1, as this program writes and reads it ")
                       .arg(QString::fromLatin1(version_of(index).version)));
    w.writeStartElement(QStringLiteral("xs:schema"));
    w.writeNamespace(xsd_namespace, QStringLiteral("xs"));
    w.writeNamespace(vendor_namespace(host), QStringLiteral("se"));
    w.writeAttribute(QStringLiteral("targetNamespace"), vendor_namespace(host));
    w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    w.writeEmptyElement(QStringLiteral("xs:element"));
    w.writeAttribute(QStringLiteral("name"), root_element);
    w.writeAttribute(QStringLiteral("type"), own(root_element));
    write_simple_types(w);
    for (const element_def& e : elements())
        write_complex_type(w, e, index);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString schema_file_name(int index)
{
    return QStringLiteral("spectraexchange-%1.xsd").arg(QString::fromLatin1(version_of(index).version));
}

QString shipped_schema(int index, const QString& host)
{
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
