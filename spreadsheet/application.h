#pragma once

#include "spreadsheet/serverobject.h"

#include <memory>

namespace spreadsheet {

class Session;

// The server's top-level object. Quit, or the object's destruction, discards
// every workbook it holds; after Quit every object of this application
// refuses requests.
class Application final : public ServerObject {
public:
    explicit Application(const QString& workingFolder = QString());
    ~Application() override;

    QString typeName() const override { return QStringLiteral("Application"); }

protected:
    const MemberTable& members() const override;
    Status refusal() const override;
    automation::Reply invokeMember(int member, const automation::Request& request) override;

private:
    std::shared_ptr<Session> session_;
};

}  // namespace spreadsheet
