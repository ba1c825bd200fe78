// The answers the API's routes share: JSON bodies, errors, the server's own files, a request's
// JSON body read or refused.
#pragma once
#include <httplib.h>

#include <string>

#include <nlohmann/json.hpp>

void SendJson(httplib::Response& res, int status, const nlohmann::ordered_json& body);
void SendError(httplib::Response& res, int status, const std::string& error);
// A file of the server's own as the response (the path was resolved inside its directory).
void SendFile(httplib::Response& res, const std::string& path, const std::string& name, bool download);
// The body as JSON, or a 400 answer and false.
bool ReadBody(const httplib::Request& req, httplib::Response& res, nlohmann::ordered_json& body);
