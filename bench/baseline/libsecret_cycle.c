/* The secure store's floor: write, read and delete one item through libsecret directly, with the
 * same attributes and value as the shell's bridge benchmark page. Prints the page's result lines:
 * "RESULT sequential cycle COUNT us-per-cycle-of-each-block..." then "RESULT done". */
#include <libsecret/secret.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* SECRET_SCHEMA_DONT_MATCH_NAME makes lookups and deletes match items by their service and account
   attributes alone. */
static const SecretSchema kSchema = {
    .name = "com.corva.desktop.SecureStore",
    .flags = SECRET_SCHEMA_DONT_MATCH_NAME,
    .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                   {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                   {NULL, 0}},
};

/* One store, lookup and delete of the same item. It returns 1 when all three succeed. Otherwise it
   prints one "RESULT error" line with the GError text, or "unknown" when there is none, and
   returns 0. */
static int cycle(const char* value) {
    GError* error = NULL;
    if (!secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, "bench", value, NULL, &error,
                                    "service", "com.corva.desktop", "account", "bench:cycle", NULL))
        goto failed;
    gchar* read = secret_password_lookup_sync(&kSchema, NULL, &error, "service", "com.corva.desktop",
                                              "account", "bench:cycle", NULL);
    if (error) goto failed;
    secret_password_free(read);
    secret_password_clear_sync(&kSchema, NULL, &error, "service", "com.corva.desktop", "account",
                               "bench:cycle", NULL);
    if (error) goto failed;
    return 1;
failed:
    printf("RESULT error \"%s\"\n", error ? error->message : "unknown");
    g_clear_error(&error);
    return 0;
}

int main(int argc, char** argv) {
    /* atoi gives 0 for text that is not a number, which the minimum below raises to 10 cycles. */
    int cycles = argc > 1 ? atoi(argv[1]) : 100;
    const int blocks = 10;
    char value[41];
    memset(value, 'v', 40);
    value[40] = '\0';
    if (cycles < blocks) cycles = blocks;
    /* Twenty untimed warm-up cycles run first. */
    for (int i = 0; i < 20; i++)
        if (!cycle(value)) return 1;
    /* The count is rounded down to a multiple of the block count. For example, 105 gives blocks of
       10 and reports 100 cycles. */
    const int block_size = cycles / blocks;
    printf("RESULT sequential cycle %d", block_size * blocks);
    for (int b = 0; b < blocks; b++) {
        gint64 started = g_get_monotonic_time();
        for (int i = 0; i < block_size; i++)
            if (!cycle(value)) return 1;
        /* The mean time of one cycle in this block, in microseconds. */
        printf(" %.2f", (double)(g_get_monotonic_time() - started) / block_size);
    }
    printf("\nRESULT done\n");
    return 0;
}
