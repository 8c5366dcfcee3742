# make test: install what is missing, build both trees, run every test under Wine.
# make run:  build, then start the stand-in server with a lobby and the client logged in to it.
# make fuzz: fuzz natively with libFuzzer (ASan + UBSan) the receive-side framing and the readers
#            of the server's lobby bodies (users, list pages, conferences, options), the control
#            panel's frame cutter and argument readers, the record file reader with its seeks and
#            conversions, and the GIF writer with the quantizer (read back by giflib), sharing a
#            bounded time equally among the targets (VELMORA_FUZZ_SECONDS, default 60); fails when
#            any target finds a fault.
# make bench: native speed runs of the wire library, with the ratio to OpenSSL's SEED, a record
#            file's seek through its index against a full scan, as a ratio, the GIF writer's
#            1920 x 1080 quantize and encode in MB/s with its LZW against giflib's as ratios, and,
#            under Wine, the encoder wrapper against the stand-in codec's own Encode and lobby changes per second
#            from socket to page through the real client.
.PHONY: all setup build test run clean kit-screenshot fuzz bench

all: build

setup:
	tools/setup.sh

build: setup
	tools/build.sh

test: build
	tools/test.sh

run: build
	tools/run.sh

# A picture of the control kit's gallery window, build/kit-screenshot.png (needs Xvfb).
kit-screenshot: build
	tools/kit-screenshot.sh

fuzz: setup
	tools/fuzz.sh

bench: setup
	tools/bench.sh

clean:
	rm -rf build
