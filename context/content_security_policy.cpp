/*
 * Joins the fixed directives with the three origins; given origins A, B and C, each follows its
 * directive's fixed sources, ending "connect-src 'self' C".
 */
#include "context/content_security_policy.hpp"

namespace qiv::context {

std::string content_security_policy(const PolicyOrigins& origins) {
  std::string policy = "default-src 'self'";
  policy += "; style-src 'self' 'unsafe-inline' ";
  policy += origins.fonts_stylesheet;
  policy += "; font-src 'self' ";
  policy += origins.fonts_files;
  policy += "; img-src 'self' data:";
  policy += "; connect-src 'self' ";
  policy += origins.release_hosting;
  return policy;
}

}  // namespace qiv::context
