#pragma once

#include <automation/dispatch.h>

#include <memory>

namespace spreadsheet {

class Session;

// The server's top-level object. Quit, or the object's destruction, discards
// every workbook it holds; after Quit every object of this application
// refuses requests.
class Application final : public automation::Dispatch {
public:
    Application();
    ~Application() override;

    QString typeName() const override { return QStringLiteral("Application"); }
    bool hasMember(const QString& name) const override;
    automation::Reply invoke(const automation::Request& request) override;

private:
    std::shared_ptr<Session> session_;
};

}  // namespace spreadsheet
