/*
 * Turns results and failures into HTTP responses for the routes: SendError and ReadBody both
 * answer through SendJson, so a refusal is a JSON object with an "error" key, and a caller whose
 * ReadBody returns false must simply return.
 */
#include "api_answers.h"

#include "served_files.h"
#include "simulate/work_dir.h"

using Json = nlohmann::ordered_json;

void SendJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& error) {
  SendJson(res, status, {{"error", error}});
}

void SendFile(httplib::Response& res, const std::string& path, const std::string& name, bool download) {
  bool ok = true;
  std::string bytes = ReadWholeFile(path, ok);
  if (!ok) return SendError(res, 404, "the file " + name + " cannot be read");
  res.set_content(std::move(bytes), ContentTypeOf(name).c_str());
  if (download) res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
}

bool ReadBody(const httplib::Request& req, httplib::Response& res, Json& body) {
  // With exceptions switched off, malformed text gives a discarded value instead of a throw.
  body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded()) {
    SendJson(res, 400, {{"error", "the body is not JSON"}, {"field", "body"}, {"line", nullptr}});
    return false;
  }
  return true;
}

