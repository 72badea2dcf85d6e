#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <string>
#include <vector>

namespace harvelo::xlsx {

// The small parts of a workbook around its sheets, in the form libxlsxwriter
// gives them for the same cells, so that its output stays a reference for
// ours part by part. The sheets are xl/worksheets/sheet1.xml … sheetN.xml,
// named by `sheetNames` in their order.

std::string contentTypesXml(int sheetCount);
std::string rootRelationshipsXml();                    // _rels/.rels
std::string workbookRelationshipsXml(int sheetCount);  // xl/_rels/workbook.xml.rels
std::string workbookXml(const QStringList& sheetNames);
std::string appPropertiesXml(const QStringList& sheetNames);  // docProps/app.xml
std::string corePropertiesXml(const QDateTime& created);      // docProps/core.xml
std::string themeXml();                                       // xl/theme/theme1.xml
// The styles: the default one, then one per number format code, in the order
// given; a cell with format i (0-based) has style i + 1.
std::string stylesXml(const std::vector<QByteArray>& numberFormats);

}  // namespace harvelo::xlsx
