/*
 * Builds the small XML parts of an xlsx package as UTF-8 strings: content types, relationships,
 * workbook, document properties and styles. The functions share no state and can be called in any
 * order; what ties their results together is numbering by position. Sheet i, counted from 0, has
 * the same part name in the content types and in the workbook relationships, and the same rId in
 * those relationships and in the workbook. A caller must therefore give them all the same sheets,
 * in the same order. The worksheet parts are named here, not built.
 */
#include "xlsx/packageparts.h"

#include <QString>

namespace harvelo::xlsx {

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Custom number formats are numbered from here; lower ids are built in.
constexpr int kFirstCustomFormatId = 164;

// An XML declaration must be the first bytes of its document, so each part starts as this string
// and is only appended to.
std::string withDeclaration(const char* body) {
    return std::string(kDeclaration) + body;
}

// Escapes as libxlsxwriter does: &, < and > always, " in attributes.
void appendEscaped(std::string& out, const QByteArray& value, bool attribute = true) {
    // Going byte by byte does not harm UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so none can match the ASCII cases.
    for (char c : value) {
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '"':
                // The attributes written here are delimited by double quotes, so a bare one would
                // end the value early. The format 0" kg" becomes 0&quot; kg&quot; as an attribute,
                // while element text keeps the quotes.
                out.append(attribute ? "&quot;" : "\"");
                break;
            default:
                out.push_back(c);
        }
    }
}

// Turns an index from 0 into a path relative to xl/: 0 gives worksheets/sheet1.xml.
std::string sheetPart(int index) {
    return "worksheets/sheet" + std::to_string(index + 1) + ".xml";
}

}  // namespace

std::string contentTypesXml(int sheetCount) {
    std::string xml = withDeclaration(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/theme/theme1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    // The xml extension's default type is too general for a worksheet, so each one needs its own
    // override. Part names are absolute here, hence the /xl/ prefix, which relationship targets go
    // without.
    for (int i = 0; i < sheetCount; ++i) {
        xml += "<Override PartName=\"/xl/" + sheetPart(i) +
               "\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    xml += "</Types>";
    return xml;
}

// Targets resolve from the package root, and the ids count only within this part: rId1 here has
// nothing to do with rId1 in the workbook's relationships.
std::string rootRelationshipsXml() {
    return withDeclaration(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" "
        "Target=\"xl/workbook.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
        "core-properties\" Target=\"docProps/core.xml\"/>"
        "<Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "extended-properties\" Target=\"docProps/app.xml\"/>"
        "</Relationships>");
}

std::string workbookRelationshipsXml(int sheetCount) {
    // The type is just the last segment of the URI. The target goes in unescaped, so it must hold
    // no character special to XML.
    const auto relationship = [](int id, const char* type, const std::string& target) {
        return "<Relationship Id=\"rId" + std::to_string(id) +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
               type + "\" Target=\"" + target + "\"/>";
    };
    std::string xml = withDeclaration(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (int i = 0; i < sheetCount; ++i)
        xml += relationship(i + 1, "worksheet", sheetPart(i));
    // Theme and styles are numbered after the sheets, which leaves rId1 onwards to match
    // workbookXml(). With 3 sheets, those have rId1 to rId3, the theme rId4 and the styles rId5.
    xml += relationship(sheetCount + 1, "theme", "theme/theme1.xml");
    xml += relationship(sheetCount + 2, "styles", "styles.xml");
    xml += "</Relationships>";
    return xml;
}

std::string workbookXml(const QStringList& sheetNames) {
    std::string xml = withDeclaration(
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
        "<workbookPr defaultThemeVersion=\"124226\"/>"
        "<bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
        "windowHeight=\"9660\"/></bookViews><sheets>");
    for (int i = 0; i < sheetNames.size(); ++i) {
        // One number serves as the sheet's own id and as its relationship id; the latter has to
        // agree with workbookRelationshipsXml().
        const std::string id = std::to_string(i + 1);
        xml += "<sheet name=\"";
        appendEscaped(xml, sheetNames[i].toUtf8());
        xml += "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
    }
    // fullCalcOnLoad has the formulas calculated when the workbook is opened, whatever results are
    // stored in the cells.
    xml += "</sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
    return xml;
}

std::string appPropertiesXml(const QStringList& sheetNames) {
    const std::string count = std::to_string(sheetNames.size());
    std::string xml = withDeclaration(
        "<Properties "
        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity>"
        "<ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector size=\"2\" baseType=\"variant\">"
        "<vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>");
    // The count is given twice, beside the Worksheets heading and as the size of the title list;
    // both must equal the number of names written below.
    xml += count + "</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts>";
    xml += "<vt:vector size=\"" + count + "\" baseType=\"lpstr\">";
    for (const QString& name : sheetNames) {
        xml += "<vt:lpstr>";
        appendEscaped(xml, name.toUtf8(), false);
        xml += "</vt:lpstr>";
    }
    xml +=
        "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
        "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged>"
        "<AppVersion>12.0000</AppVersion></Properties>";
    return xml;
}

std::string corePropertiesXml(const QDateTime& created) {
    // The Z in the pattern is a plain letter, not a conversion, so the time must be in UTC
    // beforehand: 14:30 at UTC+2 is written as 12:30:00Z.
    const std::string when =
        created.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
    std::string xml = withDeclaration(
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">");
    xml += when;
    xml += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    xml += when;
    xml += "</dcterms:modified></cp:coreProperties>";
    return xml;
}

// A cell picks its style by position in cellXfs, where 0 is the default, so numberFormats[i] is
// style i + 1. Two formats get the ids 164 and 165 and the styles 1 and 2. Duplicates are not
// merged, which keeps that rule true. The schema fixes the order of the sections.
std::string stylesXml(const std::vector<QByteArray>& numberFormats) {
    std::string xml = withDeclaration(
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    const std::string count = std::to_string(numberFormats.size());
    if (!numberFormats.empty()) {
        xml += "<numFmts count=\"" + count + "\">";
        for (size_t i = 0; i < numberFormats.size(); ++i) {
            xml += "<numFmt numFmtId=\"" + std::to_string(kFirstCustomFormatId + i) +
                   "\" formatCode=\"";
            appendEscaped(xml, numberFormats[i]);
            xml += "\"/>";
        }
        xml += "</numFmts>";
    }
    // Spreadsheet programs reserve the first two fills for none and gray125, so both are listed
    // although every style uses fill 0.
    xml +=
        "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/>"
        "<family val=\"2\"/><scheme val=\"minor\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "</cellStyleXfs>";
    // One more than the formats, for the default style written first.
    xml += "<cellXfs count=\"" + std::to_string(numberFormats.size() + 1) + "\">";
    xml += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    // Must number the formats exactly as the numFmts loop does, since the id is the only link
    // between a style and its format code.
    for (size_t i = 0; i < numberFormats.size(); ++i) {
        xml += "<xf numFmtId=\"" + std::to_string(kFirstCustomFormatId + i) +
               "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    xml +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
        "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" "
        "defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
        "</styleSheet>";
    return xml;
}

}  // namespace harvelo::xlsx
