// QIV as shipped, except that its page reports what the real web view gave it: the report
// script (web_view_report.js) comes first in the page's head, and an inline script after it, which the
// page's policy must refuse, would report that it ran.

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "report_script.hpp"
#include "lib/run_application.hpp"
#include "tests/support/page_probe.hpp"
#include "tests/support/scheme_wrapping_platform.hpp"

int main() {
  using namespace qiv;
  probe::SchemeWrappingPlatform platform(platform::make_platform(), [](platform::ResourceHandler handler) {
    return probe::with_probe(std::move(handler),
                             {"<script src=\"/__web_view_report.js\"></script>"
                              "<script>new Image().src = '/__probe/inline-script-ran';</script>",
                              {{"/__web_view_report.js", desktop_test::report_script}}});
  });
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(context::packed_asset_table()); });
}
