/*
 * Balances one retain of the request with one release, skipping null.
 */
#include "engine/services/HttpResponse.h"

#include "engine/services/HttpRequest.h"

namespace engine {

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    // No setter changes request_, so this matches the constructor's retain.
    if (request_) request_->release();
}

}  // namespace engine
