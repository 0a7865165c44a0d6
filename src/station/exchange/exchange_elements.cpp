/*
 * Holds the grammar of the exchange file as data: for each element its attributes, its leaves and
 * its child elements, in their order. Small builders make the items, one function per larger
 * element puts them together, and elements() collects the results in a list built once, on first
 * use. element() finds a definition by its key, and item() and written_leaves() then answer
 * questions about that one definition. Children are named by a content key and not by a pointer,
 * so the definitions can refer to each other, or to themselves, in any order. The address and
 * application name lists at the end pick subsets of the same leaves and have to keep the same
 * spelling.
 */
#include "station/exchange/exchange_elements.h"

namespace qaltin::station::exchange {

namespace {

// ---- builders of the tables

item_def leaf(const QString& name, value_type type = value_type::text, int decimals = 0)
{
    // Sets name, type and decimals and leaves the rest at item_def's defaults; the builders below
    // and the calls chained to them change what differs.
    item_def d;
    d.name = name;
    d.type = type;
    d.decimals = decimals;
    return d;
}
item_def T(const char* name) { return leaf(QString::fromLatin1(name)); }
item_def N(const char* name) { return leaf(QString::fromLatin1(name), value_type::integer); }
item_def Dec(const char* name, int decimals) { return leaf(QString::fromLatin1(name), value_type::decimal, decimals); }
item_def W(const char* name) { return leaf(QString::fromLatin1(name), value_type::watts); }
item_def Dt(const char* name) { return leaf(QString::fromLatin1(name), value_type::date); }
item_def Hours(const char* name) { return leaf(QString::fromLatin1(name), value_type::hours); }
item_def Ch(const char* name, const char* choices)
{
    // The choices come as one string cut at each bar, in the order given: "N|M|R|C|NR" becomes the
    // five values N, M, R, C and NR. A value can therefore not contain a bar itself.
    item_def d = leaf(QString::fromLatin1(name), value_type::choice);
    d.choices = QString::fromLatin1(choices).split(u'|');
    return d;
}
// A flag: "1" marks a property that is present, the leaf is left out otherwise.
item_def Flag(const char* name) { return Ch(name, "0|1"); }
item_def YesNo(const char* name) { return Ch(name, "Y|N"); }
// A unit leaf that follows its value; the writer always names the same unit.
item_def Unit(const char* name, const char* unit)
{
    // The choices hold all three units while fixed holds the one to write: EQ_RF_BWIDTH_DUNIT
    // lists MHz, kHz and Hz, and its fixed value is kHz.
    item_def d = Ch(name, "MHz|kHz|Hz");
    d.fixed = QString::fromLatin1(unit);
    return d;
}
// A text leaf with a constant value. Unlike Unit it has no list of choices, so the definition
// itself does not restrict the leaf to that value.
item_def Fixed(const char* name, const char* value)
{
    item_def d = T(name);
    d.fixed = QString::fromLatin1(value);
    return d;
}
// The content is the key that element() searches by. It equals the tag unless a second name is
// given, which lets one tag have two contents: FREQUENCY stands for TX_FREQUENCY in a transmitter
// and for RX_FREQUENCY in a receiver.
item_def E(const char* name, const char* content = nullptr)
{
    item_def d;
    d.name = QString::fromLatin1(name);
    d.element = true;
    d.content = content ? QString::fromLatin1(content) : d.name;
    return d;
}
// One text leaf for each name, in the order given, all marked stored. They are text even where the
// name suggests a number or a unit, so no number format or choice list applies to them. The sides
// are set last and hold for the whole call, which is why names for different sides need separate
// calls.
QList<item_def> stored_texts(std::initializer_list<const char*> names, unsigned sides = in_both)
{
    QList<item_def> out;
    for (const char* n : names) {
        item_def d = T(n).stored();
        d.sides = sides;
        out.append(d);
    }
    return out;
}
// The use is set to written here, so an attribute with another use has to be spelled out in full,
// as filters() does for its two id attributes. The number is the first index that has the
// attribute.
attribute_def attr(const char* name, value_type type, int from = 1, bool required = false)
{
    return attribute_def{QString::fromLatin1(name), type, from, required, item_use::written};
}

// An element of leaves and children only, without attributes.
element_def plain(const char* name, bool record, QList<item_def> items, bool read_only = false)
{
    // The values follow the order of element_def's fields: name, type name, record, read only,
    // attributes, items. The empty type name makes element() fall back on the tag as the key.
    return element_def{QString::fromLatin1(name), {}, record, read_only, {}, std::move(items)};
}

// ---- the elements

element_def root()
{
    // The second argument is the record flag. It is false for the three elements that have nothing
    // but child elements: this one, EFF_HEIGHTS and ANTENNA_PATTERNS. FILTERS also wraps children
    // but has attributes and leaves of its own, so its flag is true.
    element_def e = plain("SPECTRAEXCHANGE", false, {});
    e.attributes = {attr("version", value_type::text, 1, true)};
    e.items = {E("APPLICATION").many()};
    return e;
}

element_def application()
{
    // The order of the items matters, since written_leaves() returns names in list order; a new
    // leaf belongs at its place in the element and not simply at the end. The pattern on AP_NAME
    // asks for seven digits: 0012345 fits it, 12345 does not.
    element_def e = plain("APPLICATION", true, {});
    e.attributes = {attr("AP_ID_SRC_EXTERN", value_type::integer, 2)};
    e.items = {
        T("SV_SV_ID"),
        T("SS_SS_ID"),
        T("AP_NAME").matching(QStringLiteral("[0-9]{7}")),
        T("AP_PRJ_IDENT"),
        T("AP_CONCESSION_IDENT"),
        T("AP_REF_NUMBER"),
        T("AP_COMMENT"),
        T("AP_PLAN_NO"),
        Ch("AP_ACTION_TYPE", "N|M|R|C|NR").from_index(2),
        Ch("AP_CATEGORY", "F|R").from_index(2),
        T("TCC_SAT_NETID"),
        N("TCC_NW_AREA_SIZE"),
        Flag("TCC_NETWORK_TYPE"),
        T("TCC_NW_SERVICE_TYPE"),
        T("TCC_ORIG_NET_ID").b(),
        Dt("LI_REQ_DATE"),
        Dt("LI_LIC_DATE"),
        Dt("LI_CANCEL_DATE"),
        Dt("LI_PER_OP_TIME_BEGIN"),
        Dt("LI_PER_OP_TIME_END"),
        N("LI_FACTOR_PERC_ONCE"),
        N("LI_FACTOR_PERC_REGULAR"),
        T("LI_COMMENT"),
        T("LI_CSLI_CATEGORY"),
        T("LI_CUSTOMER_REF_NO"),
        Dt("LI_RENEWAL_DATE").from_index(2),
        YesNo("LI_CUSTOMER_CAT2").from_index(2),
        YesNo("LI_CUSTOMER_CAT3").from_index(2),
        T("LI_CUSTOMER_CHAR4").from_index(2),
        T("TCC_AAIC").read(),
        T("TCC_AAIC_IC").read(),
    };
    // The owner's and the operator's address as leaves, in files before 2.0.0.
    for (const QString& prefix : {QStringLiteral("AD_"), QStringLiteral("ADO_")})
        for (const QString& suffix : old_address_suffixes())
            e.items.append(leaf(prefix + suffix).read());
    // These come after the old address leaves, which the loop above makes from two prefixes and 23
    // suffixes: 46 leaves, from AD_NAME to ADO_WEB_ADDRESS.
    e.items += stored_texts({"AP_ID_SRC_SPECTRA", "AP_VERSION", "AP_REGISTER_PERSON", "AP_COMMENT_INTERN",
                             "TCC_NW_NAME", "LI_PERIOD", "LI_PERIOD_UNIT", "LI_PERIOD_CAT", "LI_CUSTOMER_CAT1",
                             "LI_CUSTOMER_CHAR1", "LI_CUSTOMER_CHAR2", "LI_CUSTOMER_CHAR3", "LI_CUSTOMER_CAT4",
                             "LI_CUSTOMER_CAT5", "BIC_BANK_ACCOUNT"});
    // AIRCRAFT, SHIP and ATTACHMENT are marked read here and are read only in their own
    // definitions too. The two marks are set apart from each other, so a change to one needs the
    // same change to the other.
    e.items += {E("ADDRESS").many(), E("STATION").many(), E("AIRCRAFT").many().read(), E("SHIP").many().read(),
                E("ATTACHMENT").many().read()};
    return e;
}

// One content for every ADDRESS: the partner's (long and short form), the contact person's,
// the station's, the programme provider's and the nested ones, in one order that each of
// them keeps.
element_def address()
{
    // The index limits have to agree with address_leaves(), which picks names for each form.
    // AD_TAX_ADMIN_NUM ends at index 1 and is named there just in the partner's form below index
    // 2; AD_CUSTOMER_CHAR1 and AD_CUSTOMER_CHAR2 begin at 4 in both places.
    element_def e = plain("ADDRESS", true, {});
    e.attributes = {attr("AD_TYPE", value_type::text, 1, true), attr("AD_ID_SRC_EXTERN", value_type::integer, 2)};
    e.items = {
        T("AD_SPPLUS_TYPE").from_index(2),
        T("AD_NAME"),
        T("AD_FIRST_NAME").from_index(2),
        T("AD_TITLE").from_index(2),
        T("AD_COMPANY"),
        T("AD_HOUSE"),
        T("AD_STREET"),
        T("AD_ZIP"),
        T("AD_COUNTRY"),
        T("AD_PO_BOX"),
        T("AD_ZIP_PO_BOX"),
        T("AD_CITY_PO_BOX"),
        T("AD_CITY"),
        T("AD_PHONE"),
        T("AD_FAX"),
        T("AD_MOBILE"),
        T("AD_E_MAIL"),
        T("AD_COMMENT"),
        T("AD_MAN_NUMBER"),
        T("AD_TAX_ADMIN_NUM").until_index(1),
        Dt("AD_BIRTH_DATE").from_index(2),
        T("AD_BIRTH_PLACE").from_index(2),
        T("WEB_ADDRESS"),
        Dt("AD_DATE_OF_DEATH").from_index(2),
        T("AD_CAT1").from_index(2),
        T("AD_MOTHER_NAME").from_index(2),
        T("AD_CUSTOMER_CHAR1").from_index(4),
        T("AD_CUSTOMER_CHAR2").from_index(4),
        T("AD_PHONE2").read(),
        T("AD_BIRTH_NAME").read(),
        T("AD_BIRTH_COUNTRY").read(),
        T("AD_DATA_PRIVACY").read(),
    };
    // Leaves kept as plain text beside the typed ones. address_leaves() names none of them.
    e.items += stored_texts({"AD_ID_SRC_SPECTRA", "AD_DEPARTMENT", "AD_PERSON_CODE", "AD_COMMENT_INTERN",
                             "AD_POSITION", "AD_DELIVERY_TYPE"});
    // An ADDRESS may hold further ADDRESS elements. This does not recurse while the table is
    // built, because the child is only a name that element() resolves later. Code that walks the
    // definitions has to follow the data, or it would descend without end.
    e.items += {E("BILLING_CUSTOMER_DATA"), E("ADDRESS").many()};
    return e;
}

element_def billing()
{
    // BIC_BANK_ACCOUNT is an ordinary leaf here but a stored one in APPLICATION, so a leaf's name
    // alone does not settle its use; look it up through the element it stands in.
    element_def e = plain("BILLING_CUSTOMER_DATA", true, {});
    e.items = {
        T("BIC_BANK_ACCOUNT"),
        T("BIC_TAX_ADMIN_NUM"),
        T("BIC_TAX_ADMIN_NUM_EU").from_index(2),
        T("BIC_FIN_REG_NUM").from_index(2),
        Flag("BIC_HIRE_PURCHASE_FLAG").from_index(2),
        T("BIC_TAX_ADMIN_NUM_GRP").from_index(4),
    };
    e.items += stored_texts({"BIC_ID_SRC_SPECTRA", "BIC_ID_SRC_EXTERN", "BIC_BOOK_ACCOUNT", "BIC_BANK_NAME",
                             "BIC_BANK_IDENT", "BIC_PAYM_TYPE", "BIC_KSH_NUM"});
    return e;
}

element_def aircraft()
{
    // The last argument makes the element read only. The leaves still carry their own marks,
    // because written_leaves() tests the items and does not look at the element's flag.
    element_def e = plain("AIRCRAFT", true, {}, true);
    e.items = {T("AI_CALL").read(), T("AI_NAME").read(), T("AI_NAT").read(), T("AI_TYPE").read(),
               T("AI_HOME_AIRPORT").read(), T("AI_COMMENT").read()};
    e.items += stored_texts({"AI_ID_SRC_SPECTRA", "AI_ID_SRC_EXTERN", "AI_OWNER", "AI_MODEL", "AI_USE", "AI_SERIAL_NO"});
    e.items.append(E("ADDRESS"));
    return e;
}

element_def ship()
{
    // A decimals value of -1 gives no number of places. It is used for leaves that are read or
    // stored, here and in HORIZONTAL_ELEVATION; the other decimal leaves of the table state a
    // positive number.
    element_def e = plain("SHIP", true, {}, true);
    e.items = {T("SH_NAME").read(), T("SH_CALL").read(), T("SH_SHIP_TYPE").read(), T("SH_SHIP_CLASS").read(),
               T("SH_HOME_PORT").read(), Dec("SH_GROSS_TONNAGE", -1).read(), Dec("SH_GRT", -1).read(),
               Dec("SH_LENGTH", -1).read(), Dec("SH_WIDTH", -1).read(), Dec("SH_HEIGHT", -1).read(),
               Dec("SH_PASSENGERS", -1).read(), Dec("SH_LIFEBOATS_NUM", -1).read(), T("SH_MMSI_DSC").read(),
               T("SH_ATIS").read(), T("SH_GMDSS").read(), T("SH_COMMENT").read(), T("SH_COMMENT_INTERN").read(),
               T("SH_CORRESP_CAT").read(), T("SH_INDIV_CLASS").read(), T("SH_IMMAT_NUMBER").read(),
               Dec("SH_BEACON_NO", -1).read()};
    // Adds eight leaves, SH_BEACON_A to SH_BEACON_H, directly behind SH_BEACON_NO.
    for (const char* n : {"SH_BEACON_A", "SH_BEACON_B", "SH_BEACON_C", "SH_BEACON_D", "SH_BEACON_E", "SH_BEACON_F",
                          "SH_BEACON_G", "SH_BEACON_H"})
        e.items.append(Dec(n, -1).read());
    // These four are read as text and not as flags, so no choice list limits what a file may hold
    // in them.
    for (const char* n : {"SH_PROF_MARITIME", "SH_PROF_INLAND", "SH_PLEASURE_MARITIME", "SH_PLEASURE_INLAND"})
        e.items.append(T(n).read());
    e.items += stored_texts({"SH_ID_SRC_SPECTRA", "SH_ID_SRC_EXTERN", "SH_CALL_INLAND", "SH_AREA_CODE", "SH_SSFC",
                             "SH_SERIAL_NO", "SHI_TYPE", "SHI_IS_ID", "SH_EPFS"});
    e.items.append(E("ADDRESS"));
    return e;
}

element_def station()
{
    // Longitude and latitude are each split into four leaves in the order degrees, side letter,
    // minutes, seconds. The first and third are integers, the direction is a letter (E or W, N or
    // S) and not a sign, and only the seconds have decimals, 12 of them.
    element_def e = plain("STATION", true, {});
    e.attributes = {attr("TCS_ID_SRC_EXTERN", value_type::integer, 2)};
    e.items = {
        T("TCS_NAME"),
        T("TCS_CALL"),
        N("TCS_AREA_RADIUS"),
        T("TCS_STATION_IDENT"),
        N("TCS_SET_NUM"),
        T("TCS_CSST_CATEGORY"),
        Ch("TCS_NUM", "1|2"),
        Dt("TCS_PER_OP_TIME_BEGIN"),
        Dt("TCS_PER_OP_TIME_END"),
        T("TCSC_NAT_S"),
        T("TCSC_NAT_U"),
        T("TCSC_S_CAT"),
        Dt("TCS_USE_DATE"),
        N("TCS_INTERNAL_IDENT"),
        T("TCS_COMMENT"),
        N("TCS_SI_H_EFF_MAX"),
        N("TCS_SI_H_EFF_MAX_ANG"),
        N("SID_LONG_DEG"),
        Ch("SID_LONG_E_W", "E|W"),
        N("SID_LONG_MIN"),
        Dec("SID_LONG_SEC", 12),
        N("SID_LAT_DEG"),
        Ch("SID_LAT_N_S", "N|S"),
        N("SID_LAT_MIN"),
        Dec("SID_LAT_SEC", 12),
        Fixed("SID_GEO_DATE", "WGS84"),
        T("SID_LOC"),
        N("SID_H_NN"),
        T("SID_COMMENT"),
        T("SA_SAT_NAME").read(),
        // The station's address as leaves of the station, in files before 2.0.0.
        T("AD_NAME").read(),
        T("AD_HOUSE").read(),
        T("AD_STREET").read(),
        T("AD_COUNTRY").read(),
        T("AD_CITY").read(),
    };
    // The remaining address leaves of a station, kept as stored text. The five marked read above
    // (name, house, street, country, city) are the same five that address_leaves() gives for the
    // station form.
    e.items += stored_texts({"AD_FIRST_NAME", "AD_TITLE", "AD_COMPANY", "AD_DEPARTMENT", "AD_PERSON_CODE", "AD_ZIP",
                             "AD_PO_BOX", "AD_ZIP_PO_BOX", "AD_CITY_PO_BOX", "AD_PHONE", "AD_FAX", "AD_MOBILE",
                             "AD_E_MAIL", "AD_COMMENT", "AD_MAN_NUMBER", "TCS_ID_SRC_SPECTRA", "TCS_ITU_SERVICE_CODE",
                             "TCS_COMMENT_INTERN", "TCS_MMSI", "TCS_MMSI_GROUP"});
    // The station's address, its effective heights, then per cell its TRANSMITTER and its
    // RECEIVER.
    e.items += {E("ADDRESS"), E("EFF_HEIGHTS"), E("HORIZONTAL_ELEVATION").many().read(), E("TRANSMITTER").group(1),
                E("RECEIVER").group(1)};
    return e;
}

// The items of TRANSMITTER and RECEIVER in one table, with the T/R/b columns.
QList<item_def> equipment_items()
{
    // One list serves both elements: equipment() copies an item into each element whose bit is set
    // in the item's sides, so a leaf common to both is written down once and keeps the same place
    // in both. EAC_LOCATION stands twice, and the second entry is marked read. item() returns the
    // first match of a name, so such a pair relies on the split by sides.
    QList<item_def> items = {
        T("EQP_EQUIP_NAME"),
        T("EQP_EQUIP_TYPE"),
        T("EQP_TYPE_APROV_NO"),
        T("EQP_EQUIP_IDENT"),
        T("EQP_EQUIP_PROD"),
        T("EQP_COMMENT"),
        E("EQUIP_DETAIL").tx().b(),
        E("EQUIP_EMISSION").read(),
        T("EQ_EQUIP_NAME"),
        N("EQ_RF_BWIDTH"),
        Unit("EQ_RF_BWIDTH_DUNIT", "kHz"),
        Flag("EQ_CHAN_O"),
        Dec("EQ_NOISE_FACTOR", 6).rx(),
        T("EQ_CSEQ_CATEGORY"),
        T("EQ_COMMENT"),
        T("EQ_FREQ_BAND"),
        T("EQ_MODULATION"),
        T("EQ_MULTIPLEX"),
        Flag("EQ_SPACE_DIVERSITY"),
        Flag("EQ_FREQ_DIVERSITY"),
        Flag("EQ_ANGLE_DIVERSITY"),
        Flag("EQ_POL_DIVERSITY"),
        T("EQ_FS_TRANSFER_CAPACITY"),
        N("EQ_INTERNAL_IDENT"),
        T("EQ_TV_PREC_OFFSET").tx().b(),
        T("EQ_TV_OFF").tx().b(),
        N("EQ_TV_OFF_FREQ").tx().b(),
        Unit("EQ_TV_OFF_FREQ_DUNIT", "Hz").tx().b(),
        T("EQ_ANALOG_OR_DIGITAL"),
        Dec("EQ_TV_POWER_RATIO", 5).tx().b(),
        Dec("EQ_TV_POWER_RATIO2", 5).tx().b(),
        T("EQ_TV_COLOR_SYS").tx().b(),
        T("EQ_TV_SYS").tx().b(),
        T("EQ_TV_SEC_SOUND_SYS").tx().b(),
        N("EQ_FREQ_LO"),
        Unit("EQ_FREQ_LO_DUNIT", "MHz"),
        N("EQ_FREQ_UP"),
        Unit("EQ_FREQ_UP_DUNIT", "MHz"),
        T("EQE_EMI"),
        T("EQE_EMI_CARRIER1").tx().b(),
        T("EQE_EMI_CARRIER2").tx().b(),
        W("ETX_POW").tx(),
        W("ETX_POW_MAX").tx(),
        Fixed("ETX_POW_UNIT", "dBW").tx(),
        Ch("ETX_POW_TYPE", "E|I").tx(),
        W("ETX_POW_H").tx().b(),
        W("ETX_POW_V").tx().b(),
        W("ETX_EQ_OUTPUT").tx(),
        T("ETX_POW_DESIGN").tx(),
        W("ETX_MAX_POW_EQUIP").tx(),
        Dec("ETX_TOT_ATT", 2).tx(),
        Dec("ETX_POW_AVERAGE", 3).tx(),
        N("ETX_FREQ_SWEEP_MAX").tx(),
        Dec("ERX_MIN_LEVEL", 2).rx(),
        N("ERX_BAND_WIDTH").rx(),
        Dec("ERX_C_I", 5).rx(),
        Dec("ERX_C_I_SHORT", 5).rx(),
        Dec("ERX_MPL", 2).rx(),
        Dec("ERX_TOT_ATT_H44", 2).rx(),
        Dec("EAC_AN_H", 3),
        Dec("EAC_AN_H_EFF", 3),
        Dec("EAC_AN_H_EFF_MAX", 3),
        T("EAC_AN_POL"),
        Dec("EAC_AN_AZI", 2),
        Dec("EAC_AN_ELEV", 2),
        Dec("EAC_FEEDING_LOSS", 2),
        T("EAC_COMMENT"),
        Dec("EAC_FI_BAND_LOSS", 2),
        Dec("EAC_FI_DUP_LOSS", 2),
        T("EAC_COMMENT_INTERN"),
        Dec("EAC_FEEDER_LEN", 2),
        T("EAC_FEEDER_LINE_TYPE"),
        T("EAC_LOCATION").tx(),
        T("EAC_LOCATION").rx().read(),
        // The antenna leaves (in index 4 only at the antenna's first use in the file).
        T("EAN_NAME"),
        T("EAN_TYPE"),
        T("EAN_CODE_HOR"),
        T("EAN_CODE_VER"),
        Dec("EAN_GAIN", 2),
        Ch("EAN_REF_ANT", "E|I"),
        Ch("EAN_AN_DIR", "N|D"),
        Dec("EAN_V_BEAMWDTH", 2),
        Dec("EAN_H_BEAMWDTH", 2),
        Dec("EAN_BACK_RAD_ATT", 2),
        T("EAN_MANUFACTURE"),
        T("EAN_COMMENT"),
        Dec("EAN_F2BRATIO", 2),
        N("EAN_FREQ_RANGE_MIN"),
        N("EAN_FREQ_RANGE_MAX"),
        Dec("EAN_OP_AZI_ANG_FROM_MAX", 2),
        Dec("EAN_OP_AZI_ANG_TO_MAX", 2),
        T("EAN_POL"),
        T("EAN_RAD_ELEM_TYPE"),
        N("EAN_ELEMENT_NO_VER"),
        T("EAN_VARIANT"),
        T("EQP_EQ_PURPOSE").read(),
        T("EQ_TRANS_TYPE").read(),
        T("EQ_STANDBY_MODE").read(),
    };
    // The calls below are cut wherever the sides change, not by subject. Joining two of them would
    // give the names of one the sides of the other.
    items += stored_texts({"EQP_ID_SRC_SPECTRA", "EQP_ID_SRC_EXTERN", "EQ_ID_SRC_SPECTRA", "EQ_ID_SRC_EXTERN",
                           "EAN_ID_SRC_SPECTRA", "EAN_ID_SRC_EXTERN", "EAC_ID_SRC_SPECTRA", "EAC_ID_SRC_EXTERN"});
    items += stored_texts({"EQP_TYPE_IS_APPROVED", "EQP_MAX_AGGREG_POW"}, in_tx);
    // The receiver's name has one P in APROVED and the transmitter's, just above, has two. They
    // are two different leaves, and names are compared exactly, so neither spelling can replace
    // the other.
    items += stored_texts({"EQP_TYPE_IS_APROVED"}, in_rx);
    items += stored_texts({"EQP_MAX_AGGREG_POW_DUNIT", "EQP_TYPE_BASE", "EQP_TYPE_PORTABLE", "EQP_TYPE_MOBILE",
                           "EQP_TYPE_BOAT"});
    items += stored_texts({"EQ_CHANNEL_SPACE"}, in_tx);
    items += stored_texts({"EQ_CHANNEL_SPACE_UNIT", "EQ_FREQ_RANGE_MIN", "EQ_FREQ_RANGE_MIN_DUNIT",
                           "EQ_FREQ_RANGE_MAX", "EQ_FREQ_RANGE_MAX_DUNIT"});
    items += stored_texts({"EQ_KF_BANDWIDTH", "EQ_KF_BANDWIDTH_DUNIT"}, in_rx);
    items += stored_texts({"EQ_CH_TRANS_SERVICE", "EQ_AN_TYPE", "EQ_FS_TRANSFER_RATE"});
    items += stored_texts({"EQ_CH_TRANS_AUDIO", "ETX_POW_DUNIT", "ETX_POW_MAX_DUNIT", "ETX_EQ_OUTPUT_DUNIT",
                           "ETX_MAX_POW_EQUIP_UNIT", "ETX_MAX_POW_EQUIP_DUNIT", "ETX_MAX_SENS", "ETX_MAX_SENS_DUNIT",
                           "ETX_POW_ANT", "ETX_POW_ANT_DUNIT", "ETX_POW_AVERAGE_DUNIT", "ETX_FREQ_SWEEP_MAX_DUNIT",
                           "ETX_ATPC"},
                          in_tx);
    items += stored_texts({"ERX_MIN_LEVEL_DUNIT", "ERX_BAND_WIDTH_DUNIT", "ERX_MPL_DUNIT", "ERX_NOISE_TEMP",
                           "ERX_MIN_SENSE", "ERX_BER", "ERX_MPIL", "ERX_MPIL_DUNIT", "ERX_XIF"},
                          in_rx);
    items += stored_texts({"EAC_SAT_NOISE", "EAC_BRANCH_LOSS", "EAC_SWITCH_LOSS", "EAC_CONNECTOR_LOSS", "EAN_FREQ_GAIN",
                           "EAN_FREQ_RANGE_MIN_DUNIT", "EAN_FREQ_RANGE_MAX_DUNIT"});
    items += stored_texts({"EAN_SLEW_ANGLE"}, in_tx);
    items += stored_texts({"EAN_PAT_DESC_PHI"});
    // The pattern points, then the filter curve (or a spectrum mask ahead of each broadcast
    // transmitter frequency) and the frequencies.
    items.append(E("ANTENNA_PATTERNS"));
    // FILTERS is the last item of this list, and equipment() puts FREQUENCY straight after it with
    // the same group number. The shared number 2 ties the two together, so they have to stay
    // neighbours and change together.
    items.append(E("FILTERS").group(2));
    return items;
}

element_def equipment(bool transmitter)
{
    // The test below asks for a common bit: an item with in_both passes for either side, an item
    // with in_rx alone is left out of the transmitter.
    const unsigned side = transmitter ? in_tx : in_rx;
    element_def e{transmitter ? QStringLiteral("TRANSMITTER") : QStringLiteral("RECEIVER"), {}, true, false, {}, {}};
    // The attribute starts at index 4, the same index in which the antenna leaves are given only
    // at the antenna's first use.
    e.attributes = {attr("EAN_ANT_IDENT_TEMP", value_type::integer, 4)};
    for (const item_def& i : equipment_items())
        if (i.sides & side)
            e.items.append(i);
    // The tag is FREQUENCY on both sides; the second name selects the definition that frequency()
    // built for this side.
    e.items.append(E("FREQUENCY", transmitter ? "TX_FREQUENCY" : "RX_FREQUENCY").group(2));
    return e;
}

element_def equip_detail()
{
    // ED_EQUIP_SN is the one ordinary leaf; the prefix and the map position are kept as stored
    // text.
    element_def e = plain("EQUIP_DETAIL", true, {});
    e.items = {T("ED_EQUIP_SN")};
    e.items += stored_texts({"ED_EQUIP_SN_PREFIX", "ED_EQUIP_MAP_POS"});
    return e;
}

element_def filters()
{
    element_def e = plain("FILTERS", true, {});
    // The same three names are declared as attributes and again as stored leaves, so a file may
    // carry them in either form. The lists are separate: item() searches the leaves and does not
    // find the attributes.
    e.attributes = {attr("FIDE_SPECTRUM_MASK", value_type::text), attribute_def{QStringLiteral("FIDE_ID_SRC_SPECTRA"), value_type::text, 1, false, item_use::stored},
                    attribute_def{QStringLiteral("FIDE_ID_SRC_EXTERN"), value_type::text, 1, false, item_use::stored}};
    e.items = stored_texts({"FIDE_ID_SRC_SPECTRA", "FIDE_ID_SRC_EXTERN", "FIDE_SPECTRUM_MASK"});
    e.items.append(E("FILTER").many());
    return e;
}

QList<item_def> frequency_items()
{
    // SHAREDLINK is a child element standing between two leaves, so leaves and children are not
    // neatly apart here; code that needs one kind has to test the element flag, as
    // written_leaves() does. Link and Related are in mixed case and have to be asked for that way,
    // because names are compared with case.
    QList<item_def> items = {
        N("Link"),
        E("SHAREDLINK"),
        N("Related"),
        N("EFL_FREQ"),
        Unit("EFL_FREQ_DUNIT", "MHz"),
        Hours("EFL_OP_HOUR").tx(),
        T("EFL_GSM_SYS"),
        N("EFL_CHANNEL_SPACE"),
        N("EFL_RF_BWIDTH"),
        Unit("EFL_RF_BWIDTH_DUNIT", "kHz"),
        Ch("EFL_USE_TYPE", "1|2|3|4|5|6"),
        N("EFL_REF_FREQ").tx().b(),
        N("EFL_TV_SOUND_CARRIER").tx().b(),
        N("EFL_TV_SOUND_CARRIER2").tx().b(),
        T("EFL_CHANNEL").tx().b(),
        T("EFL_SOUND_MO_ST").tx().b(),
        T("EFL_PRG").tx().b(),
        T("EFL_DECISION_NO").tx().b(),
        Dt("EFL_DECISION_DATE").tx().b(),
        Dt("EFL_PRG_PROV_CONTRACT_DATE").tx().b(),
        Dt("EFL_PRG_PROV_CANCEL_DATE").tx().b(),
        T("EFL_PRG_RANGE").tx().b(),
        T("EFL_PRG_CHARACTER").tx().b(),
        T("EFL_PRG_INFO").tx().b(),
        T("EFL_PRG_LANG").tx().b(),
        T("EFL_COLOR_CODE").tx(),
        T("EFL_ITU_NOTICE_NO").tx().b(),
        T("EFL_ITU_PLAN_ENTRY").tx().b(),
        T("EFL_ITU_ASSGN_CODE").tx().b(),
        T("EFL_ITU_REF_PLAN_CFG").tx().b(),
        T("EFL_ITU_RX_MODE").tx().b(),
        T("EFL_ITU_ADM_ALLOT_ID").tx().b(),
        Dec("EFL_TIME_DELAY", 6).tx().b(),
        T("EFL_ITU_IFRB_NO").tx().b(),
        T("EFL_PRG_OPT").tx().b().from_index(2),
        T("EFL_RDS_PI").tx().b().from_index(2),
        T("EFL_RDS_PI_OPT").tx().b().from_index(2),
        T("EFL_STREAM_ID").read(),
    };
    // These go to both sides, since no sides are passed, and frequency() therefore puts them into
    // both definitions.
    items += stored_texts({"EFL_ID_SRC_SPECTRA", "EFL_ID_SRC_EXTERN", "EFL_FREQ_ID", "EFL_CHANNEL_SPACE_DUNIT",
                           "EFL_PRG_PROV_CONTRACT_NO", "EFL_FPLAN_EL_NAME", "EFL_ITU_ALLOT_SFN_ID", "EFL_FREQ_IDENT",
                           "LEQ_TRANSFER_RATE", "LEQ_RELIAB", "LEQ_PATHLOSS", "LEQ_PATHLOSS_ADD", "LEQ_NAME",
                           "LEQD_FPLAN_EL_NAME", "LEQD_CIRC_LEN", "LEQD_SYSTEM"});
    items += {E("ADDRESS").tx().b(), E("COORDINATED_FREQUENCY").many().read()};
    return items;
}

element_def frequency(bool transmitter)
{
    // Both definitions have the tag FREQUENCY and differ in type name, and element() compares the
    // type name when there is one. element("FREQUENCY") thus finds nothing: ask for TX_FREQUENCY
    // or RX_FREQUENCY.
    const unsigned side = transmitter ? in_tx : in_rx;
    element_def e{QStringLiteral("FREQUENCY"), transmitter ? QStringLiteral("TX_FREQUENCY") : QStringLiteral("RX_FREQUENCY"),
                  true, false, {}, {}};
    for (const item_def& i : frequency_items())
        if (i.sides & side)
            e.items.append(i);
    return e;
}

element_def coordinated_frequency()
{
    // Read only as an element, with each dated or text leaf marked read as well, in line with the
    // mark on the child in frequency_items().
    element_def e = plain("COORDINATED_FREQUENCY", true, {}, true);
    e.items = {Dt("COF_DAT").read(), Dt("COF_USE_DATE").read(), Dt("COF_FIN").read(), T("COF_COUNTRY").read(),
               T("COF_STATUS").read(), T("COF_COMMENT").read()};
    e.items += stored_texts({"COF_ID_SRC_SPECTRA", "COF_ID_SRC_EXTERN"});
    return e;
}

}  // namespace

// Searches leaves and child elements alike and compares with case; an unknown name gives null,
// which callers must test. The pointer leads into this element's own list: it lasts as long as the
// program for a definition from elements(), but only as long as the copy for a copied one.
const item_def* element_def::item(const QString& item_name) const
{
    for (const item_def& i : items)
        if (i.name == item_name)
            return &i;
    return nullptr;
}

// Names come out in table order. An item has to pass every test: it is a leaf, it is written in
// this index, it shares a bit with side, and it is not a broadcast item unless broadcasting is
// set. Setting broadcasting adds the broadcast leaves and keeps the others. Passing both bits as
// side accepts items of either side.
QStringList element_def::written_leaves(int index, unsigned side, bool broadcasting) const
{
    QStringList out;
    for (const item_def& i : items)
        if (!i.element && i.written_in(index) && (i.sides & side) && (broadcasting || !i.broadcast))
            out.append(i.name);
    return out;
}

// Gives the leaf names of one kind of address, in the order address() declares them for the
// partner. The index matters for the partner and the contact alone. A partner has 17 names at
// index 1 (1 + 8 places + 4 phones + 4), 24 at index 2 or 3, and 26 from index 4 on.
QStringList address_leaves(address_form form, int index)
{
    const QStringList places = {QStringLiteral("AD_HOUSE"),    QStringLiteral("AD_STREET"),     QStringLiteral("AD_ZIP"),
                                QStringLiteral("AD_COUNTRY"),  QStringLiteral("AD_PO_BOX"),     QStringLiteral("AD_ZIP_PO_BOX"),
                                QStringLiteral("AD_CITY_PO_BOX"), QStringLiteral("AD_CITY")};
    const QStringList phones = {QStringLiteral("AD_PHONE"), QStringLiteral("AD_FAX"), QStringLiteral("AD_MOBILE"),
                                QStringLiteral("AD_E_MAIL")};
    // Indexes 0 and 1 count as short, and 2 is the first long one, matching the from_index(2)
    // marks in address().
    const bool short_form = index < 2;
    switch (form) {
    case address_form::partner: {
        if (short_form)
            return QStringList{QStringLiteral("AD_COMPANY")} + places + phones
                   + QStringList{QStringLiteral("AD_COMMENT"), QStringLiteral("AD_MAN_NUMBER"),
                                 QStringLiteral("AD_TAX_ADMIN_NUM"), QStringLiteral("WEB_ADDRESS")};
        QStringList out = QStringList{QStringLiteral("AD_SPPLUS_TYPE"), QStringLiteral("AD_FIRST_NAME"),
                                      QStringLiteral("AD_TITLE"), QStringLiteral("AD_COMPANY")}
                          + places + phones
                          + QStringList{QStringLiteral("AD_COMMENT"),      QStringLiteral("AD_MAN_NUMBER"),
                                        QStringLiteral("AD_BIRTH_DATE"),   QStringLiteral("AD_BIRTH_PLACE"),
                                        QStringLiteral("WEB_ADDRESS"),     QStringLiteral("AD_DATE_OF_DEATH"),
                                        QStringLiteral("AD_CAT1"),         QStringLiteral("AD_MOTHER_NAME")};
        // Added at the end, where address() also has them, so the order still holds.
        if (index >= 4)
            out += {QStringLiteral("AD_CUSTOMER_CHAR1"), QStringLiteral("AD_CUSTOMER_CHAR2")};
        return out;
    }
    // The long form is not the short one with more added: it gains AD_SPPLUS_TYPE and AD_TITLE but
    // drops AD_MAN_NUMBER, so 6 names become 7.
    case address_form::contact:
        if (short_form)
            return QStringList{QStringLiteral("AD_NAME")} + phones + QStringList{QStringLiteral("AD_MAN_NUMBER")};
        return QStringList{QStringLiteral("AD_SPPLUS_TYPE"), QStringLiteral("AD_NAME"), QStringLiteral("AD_TITLE")} + phones;
    // The eight place leaves, with no name or phone.
    case address_form::nested:
        return places;
    case address_form::station:
        return {QStringLiteral("AD_NAME"), QStringLiteral("AD_HOUSE"), QStringLiteral("AD_STREET"),
                QStringLiteral("AD_COUNTRY"), QStringLiteral("AD_CITY")};
    // The same seven names at any index: unlike the contact form above, this one does not look at
    // short_form.
    case address_form::short_contact:
        return QStringList{QStringLiteral("AD_NAME"), QStringLiteral("AD_TITLE")} + phones
               + QStringList{QStringLiteral("AD_MAN_NUMBER")};
    }
    // Reached when form matches none of the cases, since each of them returns; the caller then
    // gets an empty list.
    return {};
}

const QStringList& short_application_leaves()
{
    // All seven are leaves of application() and stand in its order. A leaf renamed there has to be
    // renamed here as well, as nothing compares the two lists.
    static const QStringList leaves = {QStringLiteral("SV_SV_ID"),      QStringLiteral("SS_SS_ID"),
                                       QStringLiteral("AP_NAME"),       QStringLiteral("AP_REF_NUMBER"),
                                       QStringLiteral("AP_ACTION_TYPE"), QStringLiteral("LI_CUSTOMER_REF_NO"),
                                       QStringLiteral("LI_CUSTOMER_CAT3")};
    return leaves;
}

const QStringList& old_address_suffixes()
{
    // The part of a name behind its prefix: "AD_" and "ZIP" give AD_ZIP, "ADO_" and "ZIP" give
    // ADO_ZIP. Each suffix added here adds two leaves to APPLICATION.
    static const QStringList suffixes = {
        QStringLiteral("NAME"),       QStringLiteral("FIRST_NAME"),  QStringLiteral("TITLE"),
        QStringLiteral("COMPANY"),    QStringLiteral("DEPARTMENT"),  QStringLiteral("PERSON_CODE"),
        QStringLiteral("HOUSE"),      QStringLiteral("STREET"),      QStringLiteral("ZIP"),
        QStringLiteral("COUNTRY"),    QStringLiteral("PO_BOX"),      QStringLiteral("ZIP_PO_BOX"),
        QStringLiteral("CITY_PO_BOX"), QStringLiteral("CITY"),       QStringLiteral("PHONE"),
        QStringLiteral("PHONE2"),     QStringLiteral("FAX"),         QStringLiteral("MOBILE"),
        QStringLiteral("E_MAIL"),     QStringLiteral("COMMENT"),     QStringLiteral("MAN_NUMBER"),
        QStringLiteral("TAX_ADMIN_NUM"), QStringLiteral("WEB_ADDRESS"),
    };
    return suffixes;
}

const QList<element_def>& elements()
{
    // Built on the first call and not changed afterwards, so references and pointers into it stay
    // valid. The builders must not call elements() or element(), because entering the set-up of
    // this static again while it runs is undefined. An element named as a child also needs its
    // entry here, or element() returns null for it.
    static const QList<element_def> all = {
        root(),
        application(),
        address(),
        billing(),
        aircraft(),
        ship(),
        plain("ATTACHMENT", true,
              stored_texts({"DESCRIPTION", "FILE_NAME", "FILE_BLOB", "IS_REFERENCE", "LE_YOUR_SIGN", "LE_YOUR_DATE"}), true),
        station(),
        plain("EFF_HEIGHTS", false, {E("EFF_HEIGHT").many()}),
        plain("EFF_HEIGHT", true, {N("EH_ANGLE"), N("EH_HEIGHT")}),
        plain("HORIZONTAL_ELEVATION", true, {Dec("HE_AZIMUT", -1).stored(), Dec("HE_ELEVATION", -1).stored()}, true),
        equipment(true),
        equipment(false),
        equip_detail(),
        plain("EQUIP_EMISSION", true, stored_texts({"EQE_EMI", "EQE_EMI_CARRIER1", "EQE_EMI_CARRIER2"}), true),
        plain("ANTENNA_PATTERNS", false, {E("ANTENNA_PATTERN").many()}),
        plain("ANTENNA_PATTERN", true, {Ch("EAP_TYPE", "HH|VV|HV|VH"), Dec("EAP_ANGLE", 1), Dec("EAP_ATTENUATION", 1)}),
        filters(),
        plain("FILTER", true, {N("FI_FREQ"), Dec("FI_ATTENUATION", 2)}),
        frequency(true),
        frequency(false),
        plain("SHAREDLINK", true, {N("ID"), T("FORMERREFNUMBER"), N("LICENSEECODE"), T("NETWORKCODE"), T("STATIONCODE")}),
        coordinated_frequency(),
    };
    return all;
}

// The key is the type name where one is set and the tag otherwise: TX_FREQUENCY for a
// transmitter's frequency, STATION for a station. An unknown key gives null. The search is linear
// and stops at the first match, so keys have to be unique.
const element_def* element(const QString& type_name)
{
    for (const element_def& e : elements())
        if ((e.type_name.isEmpty() ? e.name : e.type_name) == type_name)
            return &e;
    return nullptr;
}

}  // namespace qaltin::station::exchange
