# The two entry points; everything else lives in CMake.
.PHONY: run test
run:
	./scripts/run.sh
test:
	./scripts/test.sh
