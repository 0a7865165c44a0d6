#pragma once
// The element tree of SPECTRAexchange files as tables that the writer and the reader share
// (the XML Schemas are written apart from them, from the format): every element with its attributes and its content in the writer's
// order (leaves and child elements), the version index each written item starts from, the
// transmitter/receiver/broadcasting columns, the value type of every leaf, and what the
// reader does with items that are never written.

#include <QList>
#include <QString>
#include <QStringList>

namespace qaltin::station::exchange {

enum class value_type {
    text,
    integer,   // no decimals; frequencies and bandwidths in hertz
    decimal,   // fixed decimals (decimals < 0: as the file gives them)
    watts,     // scientific form
    date,      // yyyy-mm-dd (yearly boundaries as days of 1996)
    hours,     // hhmm-hhmm
    choice,    // one of `choices`
};

enum class item_use {
    written,  // the writer emits it (a reader reads it too)
    read,     // read into the registry, never written
    stored,   // kept in the exchange database as read, used nowhere
};

// Where an item of TRANSMITTER, RECEIVER and their FREQUENCY stands.
enum side : unsigned { in_tx = 1, in_rx = 2, in_both = 3 };

struct item_def {
    QString name;
    bool element = false;     // a child element (record or grouping), else a leaf
    value_type type = value_type::text;
    int decimals = 0;
    QStringList choices;
    QString pattern;          // a text's form (AP_NAME: seven digits)
    QString fixed;            // the value the writer always writes ("kHz", "dBW", "WGS84")
    QString content;          // a child element's content: the type name of its element_def
    int from = 1;             // first version index that writes it
    int until = 4;            // last version index that writes it
    item_use use = item_use::written;
    unsigned sides = in_both;
    bool broadcast = false;   // written in broadcasting networks only ("b")
    bool repeated = false;    // an element that may come many times
    int choice_group = 0;     // consecutive items of one group interleave in any order

    // Builders for the tables.
    item_def from_index(int n) const { item_def d = *this; d.from = n; return d; }
    item_def until_index(int n) const { item_def d = *this; d.until = n; return d; }
    item_def tx() const { item_def d = *this; d.sides = in_tx; return d; }
    item_def rx() const { item_def d = *this; d.sides = in_rx; return d; }
    item_def b() const { item_def d = *this; d.broadcast = true; return d; }
    item_def read() const { item_def d = *this; d.use = item_use::read; return d; }
    item_def stored() const { item_def d = *this; d.use = item_use::stored; return d; }
    item_def many() const { item_def d = *this; d.repeated = true; return d; }
    item_def group(int g) const { item_def d = *this; d.choice_group = g; d.repeated = true; return d; }
    item_def matching(const QString& p) const { item_def d = *this; d.pattern = p; return d; }
    // An unknown index writes the content of the index given: below 1 what index 1 writes,
    // above 4 what index 4 writes.
    bool written_in(int index) const
    {
        return use == item_use::written && (from <= 1 || index >= from) && (until >= 4 || index <= until);
    }
};

struct attribute_def {
    QString name;
    value_type type = value_type::text;
    int from = 1;
    bool required = false;
    item_use use = item_use::written;
};

struct element_def {
    QString name;          // the element's name in the file
    QString type_name;     // a name of its own where one element name has several contents
    bool record = false;   // becomes a row of the exchange database
    bool read_only = false;
    QList<attribute_def> attributes;
    QList<item_def> items;

    const item_def* item(const QString& name) const;
    // The names of the leaves the writer emits in the index, in order, for the side (in_tx,
    // in_rx; in_both for elements without sides); broadcasting leaves only when asked.
    QStringList written_leaves(int index, unsigned side = in_both, bool broadcasting = true) const;
};

// Every element; the names are the element names, except TRANSMITTER and RECEIVER frequencies
// ("FREQUENCY" with type names "TX_FREQUENCY" and "RX_FREQUENCY").
const QList<element_def>& elements();
// The element by its type name (or its name when it has no type name of its own).
const element_def* element(const QString& type_name);

// The forms of ADDRESS the writer uses; each keeps the order of the one ADDRESS content.
enum class address_form {
    partner,         // a partner in a role, and the programme provider
    contact,         // the sender's contact person
    nested,          // the notification and billing addresses inside a partner's
    station,         // the station's address (AD_NAME in broadcasting only)
    short_contact,   // the contact person inside the short cancellation and renewal form
};
// The leaves of a form in the index, in the writer's order (AD_SPPLUS_TYPE included where the
// form has a role; BILLING_CUSTOMER_DATA and nested addresses are not leaves).
QStringList address_leaves(address_form form, int index);
// The leaves of the short cancellation and renewal APPLICATION, in order.
const QStringList& short_application_leaves();

// The leaves that are the AD_ and ADO_ address of files before 2.0.0 (as in AD_COMPANY).
const QStringList& old_address_suffixes();

}  // namespace qaltin::station::exchange
